// vetsi for .NET: the legacy program's reading and writing of real numbers and
// its 80-bit extended arithmetic, through P/Invoke over the C interface of
// the shared library (libvetsi_realtext.so, vetsi_realtext.dll). Plain C#, no
// unsafe code: a project includes this file as it is.
//
// Errors map as in the library: a text that is no number raises
// ParseException (a FormatException, with the 1-based Position where it
// breaks), EOverflow OverflowException, EZeroDivide DivideByZeroException and
// EInvalidOp InvalidArithmeticException (an ArithmeticException); the
// messages are the library's texts.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Vetsi
{
    public sealed class ParseException : FormatException
    {
        public ParseException(string message, int position) : base(message) { Position = position; }

        // The 1-based index of the character that breaks the syntax; the end of
        // the text counts as the character after the last.
        public int Position { get; }
    }

    // An operation on a NaN or an unsupported encoding.
    public sealed class InvalidArithmeticException : ArithmeticException
    {
        public InvalidArithmeticException(string message) : base(message) { }
    }

    // An 80-bit extended value: the word of the sign and the biased exponent,
    // and the significand with its integer bit. Its operators raise as the
    // library's do; a comparison with a NaN raises InvalidArithmeticException.
    [StructLayout(LayoutKind.Sequential)]
    public struct Extended : IEquatable<Extended>, IComparable<Extended>
    {
        // The C struct's order: the significand first.
        private readonly ulong significand;
        private readonly ushort signExponent;

        private Extended(ushort signExponent, ulong significand)
        {
            this.significand = significand;
            this.signExponent = signExponent;
        }

        public static Extended FromBits(ushort signExponent, ulong significand) =>
            new Extended(signExponent, significand);

        public ushort SignExponent => signExponent;
        public ulong Significand => significand;

        // The exact widening of a double.
        public static Extended FromDouble(double value) => Native.vetsi_extended_from_double(value);
        public static implicit operator Extended(double value) => FromDouble(value);

        // The store into a double, as the legacy program stores.
        public double ToDouble()
        {
            double result;
            Native.Check(Native.vetsi_extended_to_double(this, out result));
            return result;
        }
        public static explicit operator double(Extended value) => value.ToDouble();

        public Extended RoundToInteger()
        {
            Extended result;
            Native.Check(Native.vetsi_extended_round(this, out result));
            return result;
        }

        private delegate int Operation(Extended a, Extended b, out Extended result);

        private static Extended Apply(Operation operation, Extended a, Extended b)
        {
            Extended result;
            Native.Check(operation(a, b, out result));
            return result;
        }

        public static Extended operator +(Extended a, Extended b) => Apply(Native.vetsi_extended_add, a, b);
        public static Extended operator -(Extended a, Extended b) => Apply(Native.vetsi_extended_sub, a, b);
        public static Extended operator *(Extended a, Extended b) => Apply(Native.vetsi_extended_mul, a, b);
        public static Extended operator /(Extended a, Extended b) => Apply(Native.vetsi_extended_div, a, b);
        public static Extended operator -(Extended a) =>
            new Extended((ushort)(a.signExponent ^ 0x8000), a.significand);

        // -1, 0 or 1; -0 equals +0.
        public int CompareTo(Extended other)
        {
            int order;
            Native.Check(Native.vetsi_extended_compare(this, other, out order));
            return order;
        }

        public static bool operator ==(Extended a, Extended b) => a.CompareTo(b) == 0;
        public static bool operator !=(Extended a, Extended b) => a.CompareTo(b) != 0;
        public static bool operator <(Extended a, Extended b) => a.CompareTo(b) < 0;
        public static bool operator >(Extended a, Extended b) => a.CompareTo(b) > 0;
        public static bool operator <=(Extended a, Extended b) => a.CompareTo(b) <= 0;
        public static bool operator >=(Extended a, Extended b) => a.CompareTo(b) >= 0;

        // Equal values, as ==; values that == refuses (NaNs, unsupported
        // encodings) are equal to the same encoding alone, so that collections
        // never see an exception.
        public bool Equals(Extended other)
        {
            int order;
            if (Native.vetsi_extended_compare(this, other, out order) == 0) return order == 0;
            return signExponent == other.signExponent && significand == other.significand;
        }
        public override bool Equals(object obj) => obj is Extended other && Equals(other);

        // Alike for the values Equals finds equal: the two zeros, and a
        // pseudo-denormal and the normal value it stands for.
        public override int GetHashCode()
        {
            int biased = signExponent & 0x7FFF;
            if (biased == 0 && significand == 0) return 0;
            int word = biased == 0 && (significand >> 63) != 0 ? signExponent | 1 : signExponent;
            return (word * 31) ^ significand.GetHashCode();
        }

        public override string ToString() => RealText.Format(this);
    }

    // Reading and writing texts as the legacy program does.
    public static class RealText
    {
        // The whole text as one number, stored into a double.
        public static double Parse(string text)
        {
            double value;
            int position;
            Throw(ParseInto(text, out value, out position), position);
            return value;
        }

        // The whole text as one number, stored into a float.
        public static float ParseSingle(string text)
        {
            float value;
            int position;
            Throw(ParseInto(text, out value, out position), position);
            return value;
        }

        public static Extended ParseExtended(string text)
        {
            Extended value;
            int position;
            Throw(ParseInto(text, out value, out position), position);
            return value;
        }

        // Parse without exceptions: false where the text is no number or
        // beyond the range.
        public static bool TryParse(string text, out double value)
        {
            int position;
            return ParseInto(text, out value, out position) == 0;
        }

        public static bool TryParse(string text, out Extended value)
        {
            int position;
            return ParseInto(text, out value, out position) == 0;
        }

        public static bool TryParse(string text, out float value)
        {
            int position;
            return ParseInto(text, out value, out position) == 0;
        }

        // The text in a field of width (at most 255) with decimals digits after
        // the point; scientific notation for decimals < 0.
        public static string Format(double value, int width = 0, int decimals = -1) =>
            Format(Extended.FromDouble(value), width, decimals);

        public static string Format(float value, int width = 0, int decimals = -1) =>
            Write((first, last) => Native.vetsi_to_chars_float(first, last, value, width, decimals));

        public static string Format(Extended value, int width = 0, int decimals = -1) =>
            Write((first, last) => Native.vetsi_to_chars_extended(first, last, value, width, decimals));

        // The text that writer puts into room for the longest one.
        private static string Write(Func<IntPtr, IntPtr, Native.CharsResult> writer)
        {
            byte[] room = new byte[Native.FormatMaxLength];
            GCHandle pin = GCHandle.Alloc(room, GCHandleType.Pinned);
            try
            {
                IntPtr first = pin.AddrOfPinnedObject();
                Native.CharsResult written = writer(first, first + room.Length);
                return Encoding.ASCII.GetString(room, 0, (int)((long)written.Ptr - (long)first));
            }
            finally
            {
                pin.Free();
            }
        }

        private delegate int Reader<T>(IntPtr first, IntPtr last, out T value, out int position);

        // The text's UTF-16 units, read where the string keeps them.
        private static int Read<T>(string text, Reader<T> reader, out T value, out int position)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            GCHandle pin = GCHandle.Alloc(text, GCHandleType.Pinned);
            try
            {
                IntPtr first = pin.AddrOfPinnedObject();
                return reader(first, first + 2 * text.Length, out value, out position);
            }
            finally
            {
                pin.Free();
            }
        }

        private static int ParseInto(string text, out double value, out int position) =>
            Read<double>(text, Native.vetsi_parse_utf16, out value, out position);

        private static int ParseInto(string text, out Extended value, out int position) =>
            Read<Extended>(text, Native.vetsi_parse_extended_utf16, out value, out position);

        // A float has no whole-text call of its own: from_chars reads a text
        // that is one number (ASCII throughout; any other unit becomes "?",
        // which no number holds) to its end, with the same syntax. Any other
        // text is read again as an Extended, for the position that breaks it
        // or for the reading's overflow; where that reading succeeds, it was
        // the store into a float that overflowed.
        private static int ParseInto(string text, out float value, out int position)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            byte[] bytes = Encoding.ASCII.GetBytes(text);
            GCHandle pin = GCHandle.Alloc(bytes, GCHandleType.Pinned);
            Native.CharsResult read;
            try
            {
                IntPtr first = pin.AddrOfPinnedObject();
                read = Native.vetsi_from_chars_float(first, first + bytes.Length, out value);
                position = 0;
                if (read.Status == 0 && (long)read.Ptr - (long)first == bytes.Length) return 0;
            }
            finally
            {
                pin.Free();
            }
            Extended wide;
            value = 0;
            int status = ParseInto(text, out wide, out position);
            return status != 0 ? status : Native.ResultOutOfRange;
        }

        private static void Throw(int status, int position)
        {
            if (status == Native.InvalidArgument)
                throw new ParseException(Native.Message(status), position);
            Native.Check(status);
        }
    }

    internal static class Native
    {
        private const string Library = "vetsi_realtext";
        internal const int FormatMaxLength = 255;
        internal const int InvalidArgument = 1;
        internal const int ResultOutOfRange = 2;

        // vetsi_from_chars_result and vetsi_to_chars_result alike.
        [StructLayout(LayoutKind.Sequential)]
        internal struct CharsResult
        {
            public IntPtr Ptr;
            public int Status;
        }

        // Raises the exception of a status other than VETSI_OK.
        internal static void Check(int status)
        {
            switch (status)
            {
                case 0:
                    return;
                case 2: // VETSI_RESULT_OUT_OF_RANGE
                case 6: // VETSI_OVERFLOW
                    throw new OverflowException(Message(status));
                case 4: // VETSI_INVALID_OPERATION
                    throw new InvalidArithmeticException(Message(status));
                case 5: // VETSI_ZERO_DIVIDE
                    throw new DivideByZeroException(Message(status));
                case 7: // VETSI_OUT_OF_MEMORY
                    throw new OutOfMemoryException(Message(status));
                default:
                    throw new ArgumentException(Message(status));
            }
        }

        internal static string Message(int status) => Marshal.PtrToStringAnsi(vetsi_status_message(status));

        [DllImport(Library)] internal static extern IntPtr vetsi_status_message(int status);
        [DllImport(Library)] internal static extern int vetsi_version();
        [DllImport(Library)]
        internal static extern int vetsi_parse_utf16(IntPtr first, IntPtr last, out double value,
                                                     out int position);
        [DllImport(Library)]
        internal static extern int vetsi_parse_extended_utf16(IntPtr first, IntPtr last,
                                                              out Extended value, out int position);
        [DllImport(Library)]
        internal static extern CharsResult vetsi_to_chars_extended(IntPtr first, IntPtr last,
                                                                   Extended value, int width,
                                                                   int decimals);
        [DllImport(Library)]
        internal static extern CharsResult vetsi_from_chars_float(IntPtr first, IntPtr last,
                                                                  out float value);
        [DllImport(Library)]
        internal static extern CharsResult vetsi_to_chars_float(IntPtr first, IntPtr last, float value,
                                                                int width, int decimals);
        [DllImport(Library)] internal static extern Extended vetsi_extended_from_double(double value);
        [DllImport(Library)] internal static extern int vetsi_extended_to_double(Extended a, out double result);
        [DllImport(Library)] internal static extern int vetsi_extended_round(Extended a, out Extended result);
        [DllImport(Library)] internal static extern int vetsi_extended_add(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern int vetsi_extended_sub(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern int vetsi_extended_mul(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern int vetsi_extended_div(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern int vetsi_extended_compare(Extended a, Extended b, out int order);
    }
}
