// vetsi for .NET against the conformance vectors of the C++ tests, with its
// error mappings and arithmetic: VectorsTest.exe VECTORS_FILE, run with the
// shared library where the loader finds it. Exits 1 on any difference.
using System;
using System.Globalization;
using System.IO;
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
    private static void CheckReading(string text, int position, string extended, string stored)
    {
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
            Check(!RealText.TryParse(text, out value) && !RealText.TryParse(text, out x) &&
                  !RealText.TryParse(text, out single), "TryParse " + text);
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
            Check(!RealText.TryParse(text, out value) && !RealText.TryParse(text, out single),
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
                  !RealText.TryParse(written, out single), "ParseSingle overflows " + hex);
        else
            Check(RealText.TryParse(written, out single) && Bits(single) == stored, "ParseSingle stores " + hex);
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
        Console.WriteLine(vectors + " vectors, " + checks + " checks, " + failures + " failures");
        return failures == 0 ? 0 : 1;
    }
}
