package org.vetsi;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** The conformance vectors file of the C++ tests (system property vetsi.vectors). */
final class Vectors {
  /** P text position extended double: a whole-text reading; "overflow" for either value. */
  record Reading(String text, int position, String extended, String stored) {}

  /** F width decimals extended "text": a writing. */
  record Writing(int width, int decimals, String extended, String text) {}

  /** S extended float: the store of an extended value into a float. */
  record Store(String extended, String floatBits) {}

  final List<Reading> readings = new ArrayList<>();
  final List<Writing> writings = new ArrayList<>();
  final List<Store> stores = new ArrayList<>();

  private static Vectors loaded;

  static synchronized Vectors load() throws IOException {
    if (loaded != null) {
      return loaded;
    }
    String file = System.getProperty("vetsi.vectors");
    if (file == null) {
      throw new IllegalStateException("the system property vetsi.vectors names no file");
    }
    Vectors v = new Vectors();
    for (String line : Files.readAllLines(Path.of(file), StandardCharsets.US_ASCII)) {
      String[] f = line.split(" ", 4);
      switch (f[0]) {
        case "P":
          String[] rest = f[3].split(" ");
          v.readings.add(new Reading(f[1], Integer.parseInt(f[2]), rest[0], rest[1]));
          break;
        case "F":
          String[] w = line.split(" ", 5);
          v.writings.add(
              new Writing(
                  Integer.parseInt(w[1]),
                  Integer.parseInt(w[2]),
                  w[3],
                  w[4].substring(1, w[4].length() - 1)));
          break;
        case "S":
          v.stores.add(new Store(f[1], f[2]));
          break;
        default:
          throw new IllegalStateException("unknown vector line: " + line);
      }
    }
    loaded = v;
    return v;
  }

  /** SSSS:MMMMMMMMMMMMMMMM as an Extended. */
  static Extended extended(String hex) {
    return Extended.fromBits(
        Integer.parseInt(hex.substring(0, 4), 16), Long.parseUnsignedLong(hex.substring(5), 16));
  }

  static String hex(Extended x) {
    return String.format("%04X:%016X", x.signExponent(), x.significand());
  }

  static String hex(double x) {
    return String.format("%016X", Double.doubleToRawLongBits(x));
  }

  static String hex(float x) {
    return String.format("%08X", Float.floatToRawIntBits(x));
  }

  private Vectors() {}
}
