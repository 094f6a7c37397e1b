// The published speed sets of bench/bench_realtext.cpp (sets 3 to 5), made
// again in JavaScript: 20,000 values each from std::mt19937_64 seeded with
// 99, drawn in the same order, and their texts as printf writes them
// ("%.2f" for the short decimals, "%.17g" otherwise).

// std::mt19937_64.
function mt19937_64(seed) {
  const n = 312, mask = (1n << 64n) - 1n;
  const state = new Array(n);
  state[0] = BigInt(seed);
  for (let i = 1; i < n; i++) {
    state[i] = (6364136223846793005n * (state[i - 1] ^ (state[i - 1] >> 62n)) + BigInt(i)) & mask;
  }
  let index = n;
  return () => {
    if (index === n) {
      for (let i = 0; i < n; i++) {
        const y = (state[i] & ~((1n << 31n) - 1n)) | (state[(i + 1) % n] & ((1n << 31n) - 1n));
        state[i] = state[(i + 156) % n] ^ (y >> 1n) ^ (y & 1n ? 0xb5026f5aa96619e9n : 0n);
      }
      index = 0;
    }
    let x = state[index++];
    x ^= (x >> 29n) & 0x5555555555555555n;
    x ^= (x << 17n) & 0x71d67fffeda60000n;
    x ^= (x << 37n) & 0xfff7eee000000000n;
    x ^= x >> 43n;
    return x & mask;
  };
}

// printf's "%.17g": 17 significant digits, trailing zeros dropped, and
// exponent notation (two digits at least) below 1e-4 and from 1e17.
function g17(x) {
  const [mantissa, e] = x.toExponential(16).split('e');
  const exponent = Number(e);
  const trim = (s) => (s.includes('.') ? s.replace(/\.?0+$/, '') : s);
  if (exponent < -4 || exponent >= 17) {
    const sign = exponent < 0 ? '-' : '+';
    return trim(mantissa) + 'e' + sign + String(Math.abs(exponent)).padStart(2, '0');
  }
  return trim(x.toFixed(16 - exponent));
}

const bits = new DataView(new ArrayBuffer(8));
const powers = [1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7];

function value(kind, R) {
  switch (kind) {
    case 'short':
      return Number(R() % 10000000n) / 100;
    case '17 digits': {
      const fraction = Number(R() >> 11n) * 2 ** -53;
      return fraction * powers[Number(R() % 8n)];
    }
    default:
      bits.setBigUint64(0, R());
      return bits.getFloat64(0);
  }
}

export const kinds = ['short', '17 digits', 'full range'];

// { values, texts } of a set.
export function speedSet(kind, count = 20000) {
  const R = mt19937_64(99);
  const values = [];
  while (values.length < count) {
    const v = value(kind, R);
    if (Number.isFinite(v)) values.push(v);
  }
  const texts = values.map((v) => (kind === 'short' ? v.toFixed(2) : g17(v)));
  return { values, texts };
}
