package org.vetsi.bench;

import java.util.Arrays;
import java.util.List;
import org.vetsi.RealText;

/**
 * The rows of ConversionBench side by side in one process, taking turns: each round times one
 * pass of every row over every set, and each row keeps its least time over the rounds, so that
 * a load from elsewhere falls on all rows alike (JMH runs one benchmark after another, and on a
 * loaded machine its rows see different loads). Prints ours ÷ Java's per set.
 *
 * <p>{@code java -cp benchmarks.jar:vetsi.jar org.vetsi.bench.Rounds [ROUNDS]}
 */
public final class Rounds {
  static double sink;

  interface Row {
    void pass(double[] values, String[] texts, List<String> list);
  }

  static final String[] NAMES = {
    "parse", "Double.parseDouble", "format(x, 8, 3)", "String.format(\"%8.3f\")",
    "parseMany(texts)", "parseDouble loop"
  };

  static final Row[] ROWS = {
    (v, t, l) -> {
      for (String s : t) {
        sink += RealText.parse(s);
      }
    },
    (v, t, l) -> {
      for (String s : t) {
        sink += Double.parseDouble(s);
      }
    },
    (v, t, l) -> {
      for (double x : v) {
        sink += RealText.format(x, 8, 3).length();
      }
    },
    (v, t, l) -> {
      for (double x : v) {
        sink += String.format("%8.3f", x).length();
      }
    },
    (v, t, l) -> sink += RealText.parseMany(l)[0],
    (v, t, l) -> {
      double[] out = new double[t.length];
      for (int i = 0; i < t.length; ++i) {
        out[i] = Double.parseDouble(t[i]);
      }
      sink += out[0];
    },
  };

  private Rounds() {}

  public static void main(String[] args) {
    int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 40;
    Sets[] sets = new Sets[Sets.KINDS.length];
    for (int k = 0; k < sets.length; ++k) {
      sets[k] = Sets.of(Sets.KINDS[k]);
    }
    double[][] best = new double[sets.length][ROWS.length];
    for (double[] b : best) {
      Arrays.fill(b, Double.MAX_VALUE);
    }
    double load = java.lang.management.ManagementFactory.getOperatingSystemMXBean()
        .getSystemLoadAverage();
    for (int round = 0; round < rounds; ++round) {
      for (int k = 0; k < sets.length; ++k) {
        List<String> list = Arrays.asList(sets[k].texts);
        for (int r = 0; r < ROWS.length; ++r) {
          long start = System.nanoTime();
          ROWS[r].pass(sets[k].values, sets[k].texts, list);
          double perValue = (System.nanoTime() - start) / (double) sets[k].values.length;
          best[k][r] = Math.min(best[k][r], perValue);
        }
      }
    }
    System.out.printf("Java %s, vetsi %s, least time of %d rounds, load average %.2f before,"
        + " %.2f after%n", System.getProperty("java.version"), RealText.version(), rounds, load,
        java.lang.management.ManagementFactory.getOperatingSystemMXBean().getSystemLoadAverage());
    System.out.println("| set | parse ÷ Double.parseDouble | format(x, 8, 3) ÷ String.format"
        + " | parseMany(texts) ÷ loop |");
    System.out.println("|---|---|---|---|");
    for (int k = 0; k < sets.length; ++k) {
      StringBuilder line = new StringBuilder("| " + Sets.KINDS[k] + " |");
      for (int r = 0; r < ROWS.length; r += 2) {
        line.append(String.format(" %.2f (%.1f / %.1f ns) |", best[k][r] / best[k][r + 1],
            best[k][r], best[k][r + 1]));
      }
      System.out.println(line);
    }
    if (sink == 42) {
      System.out.println();
    }
  }
}
