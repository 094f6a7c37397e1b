// vetsi for .NET against the conformance vectors of the C++ tests, with its
// error mappings, arithmetic and bulk calls: VectorsTest.exe VECTORS_FILE
// [VERSION], run with the shared library where the loader finds it; VERSION,
// where given, is the one RealText.Version must say. Exits 1 on any
// difference.
using System;
using System.Globalization;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using Vetsi;

internal static class VectorsTest
{
    private static int failures;
    private static int checks;

    private static void Check(bool ok, string what)
    {
        ++checks;
        if (ok) return;
        if (++failures <= 20) Console.Error.WriteLine("FAILED: " + what);
    }

    private static string Bits(Extended x) => x.SignExponent.ToString("X4") + ":" + x.Significand.ToString("X16");
    private static string Bits(double x) => BitConverter.DoubleToInt64Bits(x).ToString("X16");

    private static Extended FromHex(string hex) =>
        Extended.FromBits(ushort.Parse(hex.Substring(0, 4), NumberStyles.HexNumber),
                          ulong.Parse(hex.Substring(5), NumberStyles.HexNumber));

    // The exception `action` raises, or null.
    private static Exception Raised(Func<object> action)
    {
        try
        {
            action();
            return null;
        }
        catch (Exception e)
        {
            return e;
        }
    }

    private static string Bits(float x) => BitConverter.ToInt32(BitConverter.GetBytes(x), 0).ToString("X8");

    // P lines: a float rejects as a double does, and is out of range wherever
    // a double is (its values are those of the S lines).
    // The P lines' texts and outcomes, and the F lines' doubles, for the bulk calls.
    private static readonly List<string> texts = new List<string>();
    private static readonly List<int> positions = new List<int>();
    private static readonly List<string> storedBits = new List<string>();
    private static readonly List<Tuple<double, int, int>> fields = new List<Tuple<double, int, int>>();

    private static void CheckReading(string text, int position, string extended, string stored)
    {
        texts.Add(text);
        positions.Add(position);
        storedBits.Add(stored);
        Exception e = Raised(() => RealText.ParseExtended(text));
        double value;
        float single;
        Extended x;
        if (position != 0)
        {
            Check(e is ParseException p && p.Position == position, "ParseExtended rejects " + text);
            e = Raised(() => RealText.Parse(text));
            Check(e is ParseException q && q.Position == position && q.Message == "Invalid numeric input",
                  "Parse rejects " + text);
            e = Raised(() => RealText.ParseSingle(text));
            Check(e is ParseException r && r.Position == position, "ParseSingle rejects " + text);
            Check(!RealText.TryParse(text, out value) && !RealText.TryParseExtended(text, out x) &&
                  !RealText.TryParseSingle(text, out single) && value == 0, "TryParse " + text);
            return;
        }
        if (extended == "overflow")
            Check(e is OverflowException, "ParseExtended overflows " + text);
        else
            Check(e == null && Bits(RealText.ParseExtended(text)) == extended, "ParseExtended " + text);
        if (stored == "overflow")
        {
            Check(Raised(() => RealText.Parse(text)) is OverflowException, "Parse overflows " + text);
            Check(Raised(() => RealText.ParseSingle(text)) is OverflowException, "ParseSingle overflows " + text);
            Check(!RealText.TryParse(text, out value) && !RealText.TryParseSingle(text, out single),
                  "TryParse overflows " + text);
        }
        else
        {
            Check(Bits(RealText.Parse(text)) == stored, "Parse " + text);
            Check(RealText.TryParse(text, out value) && Bits(value) == stored, "TryParse " + text);
        }
    }

    private static void CheckWriting(int width, int decimals, string hex, string expected)
    {
        Extended x = FromHex(hex);
        Check(RealText.Format(x, width, decimals) == expected, "Format " + hex + " " + width + " " + decimals);
        double value;
        try
        {
            value = (double)x;
        }
        catch (OverflowException)
        {
            return;
        }
        if (Bits(Extended.FromDouble(value)) != hex) return;
        fields.Add(Tuple.Create(value, width, decimals));
        Check(RealText.Format(value, width, decimals) == expected, "Format of the double " + hex);
        if ((double)(float)value == value)
            Check(RealText.Format((float)value, width, decimals) == expected, "Format of the float " + hex);
    }

    // S lines, the store into a float: the float is written as the double of
    // the same value is, and that text (18 digits) reads back to its bits;
    // the extended value's text, where it reads back to that very value,
    // reads into the vectors' float, or overflows.
    private static void CheckSingle(string hex, string stored)
    {
        if (stored != "overflow")
        {
            float value = BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToInt32(stored, 16)), 0);
            string text = RealText.Format(value, 26, -1);
            Check(text == RealText.Format((double)value, 26, -1), "Format of the float " + stored);
            Check(Bits(RealText.ParseSingle(text)) == stored, "ParseSingle reads back " + stored);
        }
        string written = RealText.Format(FromHex(hex), 26, -1);
        if (Bits(RealText.ParseExtended(written)) != hex) return;
        float single;
        if (stored == "overflow")
            Check(Raised(() => RealText.ParseSingle(written)) is OverflowException &&
                  !RealText.TryParseSingle(written, out single), "ParseSingle overflows " + hex);
        else
            Check(RealText.TryParseSingle(written, out single) && Bits(single) == stored, "ParseSingle stores " + hex);
    }

    private static void CheckErrorsAndArithmetic()
    {
        Extended one = 1.0, two = 2.0, zero = 0.0;
        Extended largest = Extended.FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
        Extended nan = double.NaN;
        Check(Bits(one + two) == "4000:C000000000000000", "1 + 2");
        Check(Bits(one - two) == "BFFF:8000000000000000", "1 - 2");
        Check(Bits(two * two) == "4001:8000000000000000", "2 * 2");
        Check(Bits(one / 3.0) == "3FFD:AAAAAAAAAAAAAAAB", "1 / 3");
        Check(Bits(-one) == "BFFF:8000000000000000", "-1");
        Check(Bits(((Extended)2.5).RoundToInteger()) == "4000:8000000000000000", "2.5 rounded");
        Check(zero == -zero && one < two && two >= one && one != two, "comparisons");
        Check(zero.Equals(-zero) && zero.GetHashCode() == (-zero).GetHashCode(), "-0 equals +0");
        Check(nan.Equals(nan) && !nan.Equals(one), "Equals never raises");
        Check(Bits((double)RealText.ParseExtended("0.5")) == Bits(0.5), "the store");
        Check(RealText.Format(2e126) == " 2.0E+0126" && one.ToString() == " 1.0E+0000", "Format defaults");

        Exception e = Raised(() => RealText.Parse("1e400"));
        Check(e is OverflowException && e.Message == "Floating point overflow", "overflow: " + e);
        e = Raised(() => one / zero);
        Check(e is DivideByZeroException && e.Message == "Floating point division by zero", "1 / 0: " + e);
        e = Raised(() => zero / zero);
        Check(e is InvalidArithmeticException && e is ArithmeticException &&
              e.Message == "Invalid floating point operation", "0 / 0: " + e);
        Check(Raised(() => nan < one) is InvalidArithmeticException, "NaN compared");
        Check(Raised(() => largest * two) is OverflowException, "largest * 2");
        Check(Raised(() => (double)largest) is OverflowException, "largest stored");
        Check(Raised(() => RealText.Parse(null)) is ArgumentNullException, "null text");
        e = Raised(() => RealText.Parse("1\u20ac"));
        Check(e is ParseException p && p.Position == 2 && e is FormatException, "UTF-16 positions: " + e);
        e = Raised(() => RealText.ParseSingle("1\u20ac"));
        Check(e is ParseException q && q.Position == 2, "UTF-16 positions of a float: " + e);
        e = Raised(() => RealText.ParseSingle(""));
        Check(e is ParseException r && r.Position == 1, "an empty text for a float: " + e);
        e = Raised(() => RealText.ParseSingle("1e39"));
        Check(e is OverflowException && e.Message == "Floating point overflow", "float overflow: " + e);
        Check(RealText.ParseSingle(" -2.5e1") == -25f && RealText.Format(0.1f, 0, 10) == "0.1000000015",
              "a float read and written");
    }


    // The bulk calls against the scalar ones over the vectors: every text of
    // the P lines in one sequence (with line ends, as a file's lines come)
    // and, those that read, split out of one text; each F line's double
    // written by FormatMany as by Format. Sequences longer than one chunk of
    // the binding keep their indexes.
    private static void CheckBulkAgainstScalar()
    {
        var good = new List<string>();
        var goodBits = new List<string>();
        for (int i = 0; i < texts.Count; ++i)
        {
            if (positions[i] != 0 || storedBits[i] == "overflow") continue;
            good.Add(texts[i]);
            goodBits.Add(storedBits[i]);
        }
        string[] ends = { "", "\n", "\r\n" };
        double[] read = RealText.ParseMany(good.Select((t, i) => t + ends[i % 3]));
        Check(read.Length == good.Count && read.Select(Bits).SequenceEqual(goodBits),
              "ParseMany reads every text as Parse does");
        string[] blanks = { " ", "\t", "\r\n", "  \v", "\u0001" };
        string joined = string.Concat(good.Select((t, i) => blanks[i % 5] + t));
        read = RealText.ParseMany(joined);
        Check(read.Length == good.Count && read.Select(Bits).SequenceEqual(goodBits),
              "ParseMany of one text reads every number as Parse does");

        // The first rejected text of the vectors, placed after all the
        // others: its index and position are the scalar call's.
        int bad = positions.FindIndex(at => at != 0);
        Exception e = Raised(() => RealText.ParseMany(good.Concat(new[] { texts[bad], "1" })));
        Check(e is ParseException p && p.Index == good.Count && p.Position == positions[bad],
              "ParseMany: the failing item's index and position: " + e);
        int overflow = storedBits.FindIndex(b => b == "overflow");
        e = Raised(() => RealText.ParseMany(good.Concat(new[] { texts[overflow] })));
        Check(e is BulkOverflowException o && o.Index == good.Count && e is OverflowException &&
              e.Message == "Floating point overflow", "ParseMany: an overflow's index: " + e);

        foreach (var layout in new[] { Tuple.Create(8, 3), Tuple.Create(0, -1), Tuple.Create(30, 12) })
        {
            double[] values = fields.Select(f => f.Item1).ToArray();
            string[] written = RealText.FormatMany(values, layout.Item1, layout.Item2);
            Check(written.SequenceEqual(values.Select(v => RealText.Format(v, layout.Item1, layout.Item2))),
                  "FormatMany writes each value as Format does, " + layout);
        }
        foreach (var field in fields.Take(200))
        {
            Check(RealText.FormatMany(new[] { field.Item1 }, field.Item2, field.Item3)[0] ==
                  RealText.Format(field.Item1, field.Item2, field.Item3), "FormatMany in the vectors' fields");
        }
    }

    // The line end that ParseMany takes off a text, and nothing more; and the
    // index and position of every bulk error.
    private static void CheckBulkErrors()
    {
        var lines = new[]
        {
            Tuple.Create("5\n", 0), Tuple.Create("5\r\n", 0), Tuple.Create(" 5\n", 0),
            Tuple.Create("5\n\n", 2), Tuple.Create("5\r", 2), Tuple.Create("5 \n", 2),
            Tuple.Create("\n", 1), Tuple.Create("", 1), Tuple.Create("5\n\r", 2),
        };
        foreach (var line in lines)
        {
            Exception e = Raised(() => RealText.ParseMany(new[] { "1", line.Item1 }));
            string shown = line.Item1.Replace("\r", "\\r").Replace("\n", "\\n");
            if (line.Item2 == 0)
                Check(e == null && RealText.ParseMany(new[] { "1", line.Item1 })[1] == 5, "a line end: " + shown);
            else
                Check(e is ParseException p && p.Index == 1 && p.Position == line.Item2,
                      "no more than one line end: " + shown + " " + e);
        }
        string path = Path.GetTempFileName();
        try
        {
            File.WriteAllText(path, "1.5\r\n-2\n3e2\n");
            Check(RealText.ParseMany(File.ReadLines(path)).SequenceEqual(new[] { 1.5, -2, 300 }),
                  "ParseMany of a file's lines");
        }
        finally
        {
            File.Delete(path);
        }

        Exception error = Raised(() => RealText.ParseMany("  1\t2x\n3"));
        Check(error is ParseException q && q.Index == 1 && q.Position == 6 &&
              q.Message == "Invalid numeric input", "ParseMany of one text: the ordinal, the whole text's position");
        error = Raised(() => RealText.ParseMany(" 1 1e5000"));
        Check(error is BulkOverflowException r && r.Index == 1, "ParseMany of one text: an overflow's ordinal");
        Check(RealText.ParseMany(" \t\r\n").Length == 0 && RealText.ParseMany(new string[0]).Length == 0 &&
              RealText.FormatMany(new double[0]).Length == 0, "empty bulk calls");
        Check(RealText.ParseMany("1 2 3").SequenceEqual(new[] { 1.0, 2, 3 }), "ParseMany(\"1 2 3\")");
        Check(Raised(() => RealText.ParseMany(new[] { "1", null })) is ArgumentNullException &&
              Raised(() => RealText.ParseMany((string)null)) is ArgumentNullException &&
              Raised(() => RealText.FormatMany(null)) is ArgumentNullException, "null bulk arguments");
        // One failure far into a long sequence: its index counts every text
        // before it, in whatever pieces they went to the library.
        var many = Enumerable.Range(0, 10000).Select(i => i == 9000 ? "9x" : i.ToString());
        error = Raised(() => RealText.ParseMany(many));
        Check(error is ParseException s && s.Index == 9000 && s.Position == 2, "an index past the first chunk");
        var numbers = Enumerable.Range(0, 10000).Select(i => (double)i).ToArray();
        Check(RealText.ParseMany(RealText.FormatMany(numbers, 0, 0)).SequenceEqual(numbers),
              "ten thousand numbers written and read back");
    }

    // Every class of encoding against every call that takes an Extended: the
    // encodings the unit does not support raise InvalidArithmeticException
    // from every call but negation and Equals, and none returns a text the
    // library did not write. The texts of the supported ones follow from
    // their values: 2^-16445 is 3.65e-4951, 2^-16382 3.36e-4932.
    private sealed class EncodingCase
    {
        public string Name;
        public ushort SignExponent;
        public ulong Significand;
        public string Text;            // Format and ToString; null: refused
        public Type ToDouble, Round, Add, Multiply, Divide, Compare;  // the exception, or null
    }

    private static void CheckEveryEncoding()
    {
        Type invalid = typeof(InvalidArithmeticException);
        var cases = new List<EncodingCase>
        {
            new EncodingCase { Name = "normal", SignExponent = 0x3FFF, Significand = 0x8000000000000000, Text = " 1.0E+0000" },
            new EncodingCase { Name = "zero", SignExponent = 0, Significand = 0, Text = " 0.0E+0000",
                               Divide = typeof(DivideByZeroException) },
            new EncodingCase { Name = "denormal", SignExponent = 0, Significand = 1, Text = " 3.6E-4951",
                               Divide = typeof(OverflowException) },
            new EncodingCase { Name = "pseudo-denormal", SignExponent = 0, Significand = 0x8000000000000000,
                               Text = " 3.4E-4932" },
            new EncodingCase { Name = "infinity", SignExponent = 0x7FFF, Significand = 0x8000000000000000, Text = "+Inf" },
            new EncodingCase { Name = "quiet NaN", SignExponent = 0x7FFF, Significand = 0xC000000000000000, Text = "Nan",
                               Compare = invalid },
            new EncodingCase { Name = "signaling NaN", SignExponent = 0x7FFF, Significand = 0x8000000000000001, Text = "Nan",
                               ToDouble = invalid, Round = invalid, Add = invalid, Multiply = invalid,
                               Divide = invalid, Compare = invalid },
        };
        foreach (var refused in new[]
                 {
                     Tuple.Create("unnormal", (ushort)0x3FFF, 0x4000000000000000UL),
                     Tuple.Create("pseudo-zero", (ushort)0x3FFF, 0UL),
                     Tuple.Create("pseudo-infinity", (ushort)0x7FFF, 0UL),
                     Tuple.Create("pseudo-NaN", (ushort)0x7FFF, 0x4000000000000000UL),
                 })
        {
            cases.Add(new EncodingCase { Name = refused.Item1, SignExponent = refused.Item2, Significand = refused.Item3,
                                         ToDouble = invalid, Round = invalid, Add = invalid, Multiply = invalid,
                                         Divide = invalid, Compare = invalid });
        }
        Extended one = 1.0;
        foreach (var c in cases)
        {
            foreach (ushort sign in new ushort[] { 0, 0x8000 })
            {
                Extended x = Extended.FromBits((ushort)(c.SignExponent | sign), c.Significand);
                string name = (sign != 0 ? "-" : "+") + c.Name;
                string text = c.Text == null ? null : sign != 0 && c.Text != "Nan" ? "-" + c.Text.TrimStart(' ', '+') : c.Text;
                if (text != null && sign != 0 && c.Text.StartsWith(" ")) text = text.PadLeft(c.Text.Length);
                Expect(() => RealText.Format(x), c.Text == null ? invalid : null, text, name + ": Format");
                Expect(() => x.ToString(), c.Text == null ? invalid : null, text, name + ": ToString");
                Expect(() => RealText.Format(x, 8, 3), c.Text == null ? invalid : null, null, name + ": Format(8, 3)");
                Expect(() => x.ToDouble(), c.ToDouble, null, name + ": ToDouble");
                Expect(() => x.RoundToInteger(), c.Round, null, name + ": RoundToInteger");
                Expect(() => x + one, c.Add, null, name + ": +");
                Expect(() => x - one, c.Add, null, name + ": -");
                Expect(() => x * one, c.Multiply, null, name + ": *");
                Expect(() => one / x, c.Divide, null, name + ": /");
                Expect(() => x.CompareTo(one), c.Compare, null, name + ": CompareTo");
                Extended negated = -x;
                Check(negated.SignExponent == (x.SignExponent ^ 0x8000) && negated.Significand == x.Significand,
                      name + ": negation flips the sign alone");
                Check(Raised(() => x.Equals(x) && x.GetHashCode() == x.GetHashCode()) == null && x.Equals(x),
                      name + ": Equals never raises");
            }
        }
    }

    // The call raises `raised` (exactly that class), or returns; a string it
    // returns is `text` where that is given, and never holds a NUL.
    private static void Expect(Func<object> call, Type raised, string text, string what)
    {
        object result = null;
        Exception e = Raised(() => result = call());
        if (raised != null)
        {
            Check(e != null && e.GetType() == raised && e.Message == (raised == typeof(InvalidArithmeticException)
                      ? "Invalid floating point operation" : e.Message),
                  what + " raises " + raised.Name + ", not " + (e == null ? "nothing: " + result : e.GetType().Name));
            return;
        }
        Check(e == null, what + " raises " + e);
        var s = result as string;
        if (s != null) Check(s.IndexOf('\0') < 0 && s.Length > 0 && (text == null || s == text),
                             what + " writes [" + s + "], not [" + text + "]");
    }

    // The traps of a first day: `out var` gives a double; the version is the
    // library's.
    private static void CheckNamesAndVersion(string version)
    {
        Check(RealText.TryParse("937.9592174", out var x) && x.GetType() == typeof(double) &&
              x == RealText.Parse("937.9592174") && x != 937.959228515625, "TryParse(text, out var x) is a double");
        Check(RealText.TryParseSingle("937.9592174", out var f) && f == 937.959228515625f, "TryParseSingle");
        Check(RealText.TryParseExtended("0.1", out var e) && e.Significand == 0xCCCCCCCCCCCCCCCD, "TryParseExtended");
        Check(Bits(Extended.FromInt64(long.MinValue)) == "C03E:8000000000000000" &&
              Bits(Extended.FromUInt64(ulong.MaxValue)) == "403E:FFFFFFFFFFFFFFFF" &&
              Bits(Extended.FromInt64(-10)) == "C002:A000000000000000", "the integers' exact values");
        Check(RealText.Version.Major >= 1 && (version == null || RealText.Version.ToString() == version),
              "RealText.Version " + RealText.Version + " is the build's " + version);
    }

    private static int Main(string[] args)
    {
        int vectors = 0;
        foreach (string line in File.ReadLines(args[0]))
        {
            if (line.StartsWith("P "))
            {
                string[] f = line.Split(' ');
                CheckReading(f[1], int.Parse(f[2]), f[3], f[4]);
                ++vectors;
            }
            else if (line.StartsWith("F "))
            {
                string[] f = line.Split(new[] { ' ' }, 5);
                CheckWriting(int.Parse(f[1]), int.Parse(f[2]), f[3], f[4].Substring(1, f[4].Length - 2));
                ++vectors;
            }
            else if (line.StartsWith("S "))
            {
                string[] f = line.Split(' ');
                CheckSingle(f[1], f[2]);
                ++vectors;
            }
        }
        Check(vectors >= 2000, "the vectors file holds the vectors");
        CheckErrorsAndArithmetic();
        CheckBulkAgainstScalar();
        CheckBulkErrors();
        CheckEveryEncoding();
        CheckNamesAndVersion(args.Length > 1 ? args[1] : null);
        Console.WriteLine(vectors + " vectors, " + checks + " checks, " + failures + " failures");
        return failures == 0 ? 0 : 1;
    }
}
