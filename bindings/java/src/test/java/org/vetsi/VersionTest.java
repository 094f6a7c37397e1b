package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

class VersionTest {
  /** The native library's version is the jar's, which the build takes from the project's. */
  @Test
  void versionOfTheLibraryIsTheJars() {
    assertEquals(System.getProperty("vetsi.version"), RealText.version());
  }
}
