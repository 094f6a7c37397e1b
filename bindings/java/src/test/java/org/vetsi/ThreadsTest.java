package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

/** The vectors from several threads at once, each through every kind of call. */
class ThreadsTest {
  static final int THREADS = 8;

  @Test
  void vectorsFromManyThreads() throws Exception {
    Vectors vectors = Vectors.load();
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    try {
      List<Callable<Integer>> work = new ArrayList<>();
      for (int t = 0; t < THREADS; ++t) {
        final int first = t;
        work.add(() -> {
          int wrong = 0;
          for (int round = 0; round < 3; ++round) {
            for (int i = first; i < vectors.readings.size(); i += 1 + first % 3) {
              Vectors.Reading r = vectors.readings.get(i);
              if (r.position() == 0 && !r.extended().equals("overflow")) {
                wrong += r.extended().equals(Vectors.hex(RealText.parseExtended(r.text()))) ? 0 : 1;
              } else if (r.position() != 0) {
                try {
                  RealText.parse(r.text());
                  ++wrong;
                } catch (InvalidNumericInputException e) {
                  wrong += e.getPosition() == r.position() ? 0 : 1;
                }
              }
            }
            for (int i = first; i < vectors.writings.size(); i += 1 + first % 3) {
              Vectors.Writing w = vectors.writings.get(i);
              Extended x = Vectors.extended(w.extended());
              wrong += w.text().equals(RealText.format(x, w.width(), w.decimals())) ? 0 : 1;
              wrong += x.add(x).equals(x.multiply(Extended.fromDouble(2))) ? 0 : 1;
            }
          }
          return wrong;
        });
      }
      int wrong = 0;
      for (Future<Integer> f : pool.invokeAll(work)) {
        wrong += f.get();
      }
      assertEquals(0, wrong);
    } finally {
      pool.shutdownNow();
    }
  }
}
