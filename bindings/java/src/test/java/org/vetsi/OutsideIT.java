package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/**
 * A program outside the project that has the packed jar alone: compiled with javac and run with
 * java, each given nothing but {@code -cp}. Runs once the jar is packed (Failsafe).
 */
class OutsideIT {
  static final String PROGRAM =
      String.join(
          "\n",
          "import org.vetsi.RealText;",
          "import org.vetsi.Extended;",
          "import org.vetsi.InvalidNumericInputException;",
          "public class Larger {",
          "  public static void main(String[] args) {",
          "    double a = RealText.parse(args[0]);",
          "    double b = RealText.parse(args[1]);",
          "    System.out.println(\"vetsi je: \" + RealText.format(Math.max(a, b), 8, 3));",
          "    System.out.println(Extended.fromDouble(1).divide(Extended.fromDouble(3)));",
          "    try {",
          "      RealText.parse(args[2]);",
          "    } catch (InvalidNumericInputException e) {",
          "      System.out.println(e.getMessage() + \" at \" + e.getPosition());",
          "    }",
          "  }",
          "}",
          "");

  static String tool(String name) {
    return Path.of(System.getProperty("java.home"), "bin", name).toString();
  }

  static List<String> run(Path directory, String... command) throws Exception {
    Process p = new ProcessBuilder(command)
        .directory(directory.toFile())
        .redirectErrorStream(true)
        .start();
    byte[] output = p.getInputStream().readAllBytes();
    assertTrue(p.waitFor(120, TimeUnit.SECONDS));
    String text = new String(output, StandardCharsets.UTF_8);
    assertEquals(0, p.exitValue(), String.join(" ", command) + ":\n" + text);
    return text.lines().toList();
  }

  @Test
  void programWithTheJarAlone() throws Exception {
    Path jar = Path.of(System.getProperty("vetsi.jar")).toAbsolutePath();
    assertTrue(Files.isRegularFile(jar), jar.toString());
    Path work = Files.createTempDirectory("vetsi-outside-");
    try {
      Files.writeString(work.resolve("Larger.java"), PROGRAM);
      run(work, tool("javac"), "-cp", jar.toString(), "Larger.java");
      List<String> lines = run(work, tool("java"), "-cp", jar + File.pathSeparator + ".",
          "Larger", "3", "5", "12x");
      assertEquals(List.of("vetsi je:    5.000", " 3.3E-0001", "Invalid numeric input at 3"),
          lines);
    } finally {
      try (var files = Files.walk(work)) {
        files.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
      }
    }
  }
}
