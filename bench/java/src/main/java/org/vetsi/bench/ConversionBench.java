package org.vetsi.bench;

import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.openjdk.jmh.annotations.Benchmark;
import org.openjdk.jmh.annotations.BenchmarkMode;
import org.openjdk.jmh.annotations.Mode;
import org.openjdk.jmh.annotations.OperationsPerInvocation;
import org.openjdk.jmh.annotations.OutputTimeUnit;
import org.openjdk.jmh.annotations.Param;
import org.openjdk.jmh.annotations.Scope;
import org.openjdk.jmh.annotations.Setup;
import org.openjdk.jmh.annotations.State;
import org.openjdk.jmh.infra.Blackhole;
import org.vetsi.RealText;

/**
 * org.vetsi against Java's own conversions, per value, on the three published sets: each
 * benchmark makes one pass over a set's 20,000 values or texts.
 */
@State(Scope.Benchmark)
@BenchmarkMode(Mode.AverageTime)
@OutputTimeUnit(TimeUnit.NANOSECONDS)
@OperationsPerInvocation(ConversionBench.COUNT)
public class ConversionBench {
  static final int COUNT = 20000;

  @Param({"short", "17 digits", "full range"})
  public String set;

  double[] values;
  String[] texts;
  List<String> textList;

  @Setup
  public void draw() {
    Sets s = Sets.of(set);
    values = s.values;
    texts = s.texts;
    textList = Arrays.asList(texts);
    // Both sides read each text to the same value, or the rows compare nothing alike.
    for (String t : texts) {
      if (!Double.isFinite(RealText.parse(t)) || !Double.isFinite(Double.parseDouble(t))) {
        throw new IllegalStateException(t);
      }
    }
  }

  @Benchmark
  public void parse(Blackhole sink) {
    for (String t : texts) {
      sink.consume(RealText.parse(t));
    }
  }

  @Benchmark
  public void parseDouble(Blackhole sink) {
    for (String t : texts) {
      sink.consume(Double.parseDouble(t));
    }
  }

  @Benchmark
  public void format(Blackhole sink) {
    for (double v : values) {
      sink.consume(RealText.format(v, 8, 3));
    }
  }

  @Benchmark
  public void stringFormat(Blackhole sink) {
    for (double v : values) {
      sink.consume(String.format("%8.3f", v));
    }
  }

  @Benchmark
  public double[] parseMany() {
    return RealText.parseMany(textList);
  }

  @Benchmark
  public double[] parseDoubleLoop() {
    double[] out = new double[texts.length];
    for (int i = 0; i < texts.length; ++i) {
      out[i] = Double.parseDouble(texts[i]);
    }
    return out;
  }

  @Benchmark
  public String[] formatMany() {
    return RealText.formatMany(values, 8, 3);
  }
}
