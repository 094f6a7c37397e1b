package org.vetsi;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Locale;

/**
 * Loads the JNI library that the jar carries for this platform, at
 * {@code org/vetsi/native/<platform>/<library>}: copied out to a file of its own (a new name in
 * the temporary folder, readable by its owner alone), loaded from there, and removed again.
 */
final class NativeLoader {
  private NativeLoader() {}

  /** The platforms the jar carries a library for, by their resource folder's name. */
  static final String RESOURCES = "/org/vetsi/native/";

  static void load() {
    load(platform(System.getProperty("os.name"), System.getProperty("os.arch")));
  }

  /** Loads the library of {@code platform}, or throws the error that names it. */
  static void load(String platform) {
    String resource = RESOURCES + platform + "/" + libraryName(platform);
    try (InputStream in = NativeLoader.class.getResourceAsStream(resource)) {
      if (in == null) {
        throw new UnsatisfiedLinkError(
            "vetsi has no native library for the platform " + platform + " (this jar lacks "
                + resource.substring(1) + ")");
      }
      Path file = createPrivateFile(platform);
      try {
        // Written into the file as created: replacing it would make a new one, with the
        // default permissions, under a name that others can see.
        try (OutputStream out = Files.newOutputStream(file, StandardOpenOption.WRITE)) {
          in.transferTo(out);
        }
        System.load(file.toAbsolutePath().toString());
      } finally {
        // A loaded library stays mapped once its file is gone, on the systems that let a file
        // go while it is open; elsewhere the file goes when the JVM ends.
        try {
          Files.delete(file);
        } catch (IOException e) {
          file.toFile().deleteOnExit();
        }
      }
    } catch (IOException e) {
      UnsatisfiedLinkError error =
          new UnsatisfiedLinkError("vetsi could not copy out its native library for " + platform);
      error.initCause(e);
      throw error;
    }
  }

  /** A new file, which no other user can read or replace. */
  private static Path createPrivateFile(String platform) throws IOException {
    String suffix = platform.startsWith("windows") ? ".dll" : ".so";
    if (FileSystems.getDefault().supportedFileAttributeViews().contains("posix")) {
      FileAttribute<?> ownerOnly =
          PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
      return Files.createTempFile("vetsi-", suffix, ownerOnly);
    }
    return Files.createTempFile("vetsi-", suffix);
  }

  /**
   * The name of the platform's resource folder, such as {@code linux-x86_64}.
   *
   * @param osName the JVM's {@code os.name}
   * @param osArch the JVM's {@code os.arch}
   */
  static String platform(String osName, String osArch) {
    String os = osName.toLowerCase(Locale.ROOT);
    if (os.startsWith("linux")) {
      os = "linux";
    } else if (os.startsWith("windows")) {
      os = "windows";
    } else if (os.startsWith("mac") || os.startsWith("darwin")) {
      os = "macos";
    } else {
      os = os.replaceAll("[^a-z0-9]+", "");
    }
    String arch = osArch.toLowerCase(Locale.ROOT);
    switch (arch) {
      case "amd64":
      case "x86_64":
        arch = "x86_64";
        break;
      case "aarch64":
      case "arm64":
        arch = "aarch64";
        break;
      case "x86":
      case "i386":
      case "i686":
        arch = "x86";
        break;
      default:
        arch = arch.replaceAll("[^a-z0-9_]+", "");
    }
    return os + "-" + arch;
  }

  /** The library's file name on the platform. */
  static String libraryName(String platform) {
    if (platform.startsWith("windows")) {
      return "vetsi_java.dll";
    }
    return platform.startsWith("macos") ? "libvetsi_java.dylib" : "libvetsi_java.so";
  }
}
