// vetsi for .NET: the legacy program's reading and writing of real numbers and
// its 80-bit extended arithmetic, through P/Invoke over the C interface of
// the shared library (libvetsi_realtext.so, vetsi_realtext.dll). Plain C#, no
// unsafe code: a project includes this file as it is.
//
// Each call is one call of the C interface (the bulk calls: one per chunk of
// items), whose status is always looked at before any output is read; the
// statuses become exceptions by one table (Status, below), and their
// messages are the library's own (vetsi_status_message).
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Vetsi
{
    /// <summary>
    /// A text that is no number: the library's "Invalid numeric input". A
    /// <see cref="FormatException"/>, so that code that catches the framework's
    /// own parse errors catches it too.
    /// </summary>
    public sealed class ParseException : FormatException
    {
        /// <summary>Makes the error of a text that breaks at <paramref name="position"/>.</summary>
        /// <param name="message">The error's text.</param>
        /// <param name="position">The 1-based position where the text breaks.</param>
        /// <param name="index">The failing item of a bulk call, or -1.</param>
        public ParseException(string message, int position, int index = -1) : base(message)
        {
            Position = position;
            Index = index;
        }

        /// <summary>
        /// The 1-based index of the UTF-16 unit that breaks the syntax; the end of
        /// the text counts as the unit after the last. In a bulk call, within the
        /// failing text (<see cref="RealText.ParseMany(IEnumerable{string})"/>) or within
        /// the whole text (<see cref="RealText.ParseMany(string)"/>).
        /// </summary>
        public int Position { get; }

        /// <summary>In a bulk call, the failing item's index from 0 (the number's
        /// ordinal in a split text); -1 elsewhere.</summary>
        public int Index { get; }
    }

    /// <summary>
    /// An overflow in a bulk call: the <see cref="OverflowException"/> of the
    /// other calls, with the index of the item that overflowed.
    /// </summary>
    public sealed class BulkOverflowException : OverflowException
    {
        /// <summary>Makes the error of item <paramref name="index"/>.</summary>
        /// <param name="message">The error's text.</param>
        /// <param name="index">The failing item's index from 0.</param>
        public BulkOverflowException(string message, int index) : base(message) { Index = index; }

        /// <summary>The failing item's index from 0 (the number's ordinal in a split text).</summary>
        public int Index { get; }
    }

    /// <summary>
    /// An invalid operation of the arithmetic (the library's "Invalid floating
    /// point operation"): an operation on a NaN, or on an encoding the unit does
    /// not support (unnormal, pseudo-zero, pseudo-infinity, pseudo-NaN), which
    /// writing refuses too.
    /// </summary>
    public sealed class InvalidArithmeticException : ArithmeticException
    {
        /// <summary>Makes the error with the library's text.</summary>
        /// <param name="message">The error's text.</param>
        public InvalidArithmeticException(string message) : base(message) { }
    }

    /// <summary>
    /// An 80-bit extended value: the word of the sign and the biased exponent,
    /// and the significand with its explicit integer bit. Its operators compute
    /// as the library's do, each rounded once to 64 bits, and raise its errors; a
    /// comparison with a NaN raises <see cref="InvalidArithmeticException"/>.
    /// </summary>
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

        /// <summary>The value of any bit pattern, unsupported encodings included.</summary>
        /// <param name="signExponent">The sign (bit 15) and the exponent biased by 16383.</param>
        /// <param name="significand">The significand with its explicit integer bit.</param>
        public static Extended FromBits(ushort signExponent, ulong significand) =>
            new Extended(signExponent, significand);

        /// <summary>The sign (bit 15) and the biased exponent.</summary>
        public ushort SignExponent => signExponent;

        /// <summary>The significand, its integer bit the top one.</summary>
        public ulong Significand => significand;

        /// <summary>The exact widening of a double; never fails.</summary>
        /// <param name="value">Any double, NaNs and infinities included.</param>
        public static Extended FromDouble(double value) => Native.vetsi_extended_from_double(value);

        /// <summary>The exact value of a 64-bit integer; never fails.</summary>
        /// <param name="value">Any long.</param>
        public static Extended FromInt64(long value) => Native.vetsi_extended_from_int64(value);

        /// <summary>The exact value of an unsigned 64-bit integer; never fails.</summary>
        /// <param name="value">Any ulong.</param>
        public static Extended FromUInt64(ulong value) => Native.vetsi_extended_from_uint64(value);

        /// <summary>The exact widening of a double, as <see cref="FromDouble"/>.</summary>
        /// <param name="value">Any double.</param>
        public static implicit operator Extended(double value) => FromDouble(value);

        /// <summary>
        /// The store into a double, as the legacy program stores: raises
        /// <see cref="OverflowException"/> beyond the double range and
        /// <see cref="InvalidArithmeticException"/> for an unsupported encoding.
        /// </summary>
        public double ToDouble()
        {
            double result;
            Native.Check(Native.vetsi_extended_to_double(this, out result));
            return result;
        }

        /// <summary>The store into a double, as <see cref="ToDouble"/>.</summary>
        /// <param name="value">The value stored.</param>
        public static explicit operator double(Extended value) => value.ToDouble();

        /// <summary>The nearest integral value, ties to even.</summary>
        public Extended RoundToInteger()
        {
            Extended result;
            Native.Check(Native.vetsi_extended_round(this, out result));
            return result;
        }

        private delegate Status Operation(Extended a, Extended b, out Extended result);

        private static Extended Apply(Operation operation, Extended a, Extended b)
        {
            Extended result;
            Native.Check(operation(a, b, out result));
            return result;
        }

        /// <summary>The sum, rounded once.</summary>
        /// <param name="a">The first operand.</param>
        /// <param name="b">The second operand.</param>
        public static Extended operator +(Extended a, Extended b) => Apply(Native.vetsi_extended_add, a, b);

        /// <summary>The difference, rounded once.</summary>
        /// <param name="a">The first operand.</param>
        /// <param name="b">The second operand.</param>
        public static Extended operator -(Extended a, Extended b) => Apply(Native.vetsi_extended_sub, a, b);

        /// <summary>The product, rounded once.</summary>
        /// <param name="a">The first operand.</param>
        /// <param name="b">The second operand.</param>
        public static Extended operator *(Extended a, Extended b) => Apply(Native.vetsi_extended_mul, a, b);

        /// <summary>The quotient, rounded once; a zero divisor raises
        /// <see cref="DivideByZeroException"/>.</summary>
        /// <param name="a">The dividend.</param>
        /// <param name="b">The divisor.</param>
        public static Extended operator /(Extended a, Extended b) => Apply(Native.vetsi_extended_div, a, b);

        /// <summary>The value with its sign bit flipped, whatever its encoding; never fails.</summary>
        /// <param name="a">The value.</param>
        public static Extended operator -(Extended a) => Native.vetsi_extended_negate(a);

        /// <summary>-1, 0 or 1 as this value is below, equal to or above
        /// <paramref name="other"/>; -0 equals +0.</summary>
        /// <param name="other">The value compared with.</param>
        public int CompareTo(Extended other)
        {
            int order;
            Native.Check(Native.vetsi_extended_compare(this, other, out order));
            return order;
        }

        /// <summary>Equal values (-0 equals +0).</summary>
        /// <param name="a">The first value.</param>
        /// <param name="b">The second value.</param>
        public static bool operator ==(Extended a, Extended b) => a.CompareTo(b) == 0;

        /// <summary>Values that are not equal.</summary>
        /// <param name="a">The first value.</param>
        /// <param name="b">The second value.</param>
        public static bool operator !=(Extended a, Extended b) => a.CompareTo(b) != 0;

        /// <summary>The first value below the second.</summary>
        /// <param name="a">The first value.</param>
        /// <param name="b">The second value.</param>
        public static bool operator <(Extended a, Extended b) => a.CompareTo(b) < 0;

        /// <summary>The first value above the second.</summary>
        /// <param name="a">The first value.</param>
        /// <param name="b">The second value.</param>
        public static bool operator >(Extended a, Extended b) => a.CompareTo(b) > 0;

        /// <summary>The first value below or equal to the second.</summary>
        /// <param name="a">The first value.</param>
        /// <param name="b">The second value.</param>
        public static bool operator <=(Extended a, Extended b) => a.CompareTo(b) <= 0;

        /// <summary>The first value above or equal to the second.</summary>
        /// <param name="a">The first value.</param>
        /// <param name="b">The second value.</param>
        public static bool operator >=(Extended a, Extended b) => a.CompareTo(b) >= 0;

        /// <summary>
        /// Equal values, as ==; values that == refuses (NaNs, unsupported
        /// encodings) are equal to the same encoding alone, so that collections
        /// never see an exception.
        /// </summary>
        /// <param name="other">The value compared with.</param>
        public bool Equals(Extended other)
        {
            int order;
            if (Native.vetsi_extended_compare(this, other, out order) == Status.Ok) return order == 0;
            return signExponent == other.signExponent && significand == other.significand;
        }

        /// <summary>An <see cref="Extended"/> that <see cref="Equals(Extended)"/> this one.</summary>
        /// <param name="obj">Any object.</param>
        public override bool Equals(object obj) => obj is Extended other && Equals(other);

        /// <summary>Alike for the values Equals finds equal: the two zeros, and a
        /// pseudo-denormal and the normal value it stands for.</summary>
        public override int GetHashCode()
        {
            int biased = signExponent & 0x7FFF;
            if (biased == 0 && significand == 0) return 0;
            int word = biased == 0 && (significand >> 63) != 0 ? signExponent | 1 : signExponent;
            return (word * 31) ^ significand.GetHashCode();
        }

        /// <summary>The scientific text of <see cref="RealText.Format(Extended, int, int)"/>;
        /// an unsupported encoding raises <see cref="InvalidArithmeticException"/>.</summary>
        public override string ToString() => RealText.Format(this);
    }

    /// <summary>Reading and writing texts as the legacy program does.</summary>
    public static class RealText
    {
        /// <summary>
        /// The version of the library that runs (vetsi_version), which may be
        /// newer than the one this file was written for.
        /// </summary>
        public static Version Version
        {
            get
            {
                int number = Native.vetsi_version();
                return new Version(number / 10000, number / 100 % 100, number % 100);
            }
        }

        /// <summary>
        /// The whole text as one number, stored into a double. Raises
        /// <see cref="ParseException"/> where it is no number and
        /// <see cref="OverflowException"/> beyond the double range.
        /// </summary>
        /// <param name="text">The text, every UTF-16 unit of it.</param>
        public static double Parse(string text)
        {
            double value;
            int position;
            Throw(ParseInto(text, out value, out position), position);
            return value;
        }

        /// <summary>The whole text as one number, stored into a float (from
        /// 2^128 - 2^103 up, an <see cref="OverflowException"/>).</summary>
        /// <param name="text">The text.</param>
        public static float ParseSingle(string text)
        {
            float value;
            int position;
            Throw(ParseInto(text, out value, out position), position);
            return value;
        }

        /// <summary>The whole text as one extended value.</summary>
        /// <param name="text">The text.</param>
        public static Extended ParseExtended(string text)
        {
            Extended value;
            int position;
            Throw(ParseInto(text, out value, out position), position);
            return value;
        }

        /// <summary><see cref="Parse"/> without exceptions: false where the text
        /// is no number or beyond the double range (<paramref name="value"/> is then 0).
        /// The float and extended forms have names of their own, so that
        /// <c>TryParse(text, out var x)</c> gives a double.</summary>
        /// <param name="text">The text (null raises <see cref="ArgumentNullException"/>).</param>
        /// <param name="value">The double read.</param>
        public static bool TryParse(string text, out double value)
        {
            int position;
            if (ParseInto(text, out value, out position) == Status.Ok) return true;
            value = 0;
            return false;
        }

        /// <summary><see cref="ParseSingle"/> without exceptions.</summary>
        /// <param name="text">The text (null raises <see cref="ArgumentNullException"/>).</param>
        /// <param name="value">The float read.</param>
        public static bool TryParseSingle(string text, out float value)
        {
            int position;
            if (ParseInto(text, out value, out position) == Status.Ok) return true;
            value = 0;
            return false;
        }

        /// <summary><see cref="ParseExtended"/> without exceptions.</summary>
        /// <param name="text">The text (null raises <see cref="ArgumentNullException"/>).</param>
        /// <param name="value">The extended value read.</param>
        public static bool TryParseExtended(string text, out Extended value)
        {
            int position;
            if (ParseInto(text, out value, out position) == Status.Ok) return true;
            value = default(Extended);
            return false;
        }

        /// <summary>
        /// Every text of a sequence, each read as <see cref="Parse"/> reads a whole
        /// text, except that one line end at its end ("\n" or "\r\n") is not part
        /// of it: the lines of <c>File.ReadLines</c> or of a reader are read as
        /// they come. The first that fails raises <see cref="ParseException"/> or
        /// <see cref="BulkOverflowException"/>, with its <c>Index</c>.
        /// </summary>
        /// <param name="texts">The texts; none may be null.</param>
        public static double[] ParseMany(IEnumerable<string> texts)
        {
            if (texts == null) throw new ArgumentNullException(nameof(texts));
            var values = new List<double>();
            var chunk = new StringBuilder();
            var offsets = new List<UIntPtr> { UIntPtr.Zero };
            foreach (string text in texts)
            {
                if (text == null)
                    throw new ArgumentNullException(nameof(texts), "item " + (values.Count + offsets.Count - 1) + " is null");
                chunk.Append(text);
                offsets.Add((UIntPtr)(ulong)chunk.Length);
                if (chunk.Length >= ChunkUnits || offsets.Count > ChunkItems) ParseChunk(chunk, offsets, values);
            }
            ParseChunk(chunk, offsets, values);
            return values.ToArray();
        }

        /// <summary>
        /// Every number of one text, separated by runs of blanks (every unit up
        /// to U+0020: spaces, tabs, line ends, other control codes), each read as
        /// a whole text. The first that fails raises <see cref="ParseException"/>
        /// (its <c>Index</c> the number's ordinal, its <c>Position</c> within the
        /// whole text) or <see cref="BulkOverflowException"/>.
        /// </summary>
        /// <param name="text">The text.</param>
        public static double[] ParseMany(string text)
        {
            if (text == null) throw new ArgumentNullException(nameof(text));
            // A text of n units holds at most (n + 1) / 2 numbers.
            var values = new double[(text.Length + 1) / 2];
            GCHandle pinnedText = GCHandle.Alloc(text, GCHandleType.Pinned);
            GCHandle pinnedValues = GCHandle.Alloc(values, GCHandleType.Pinned);
            ManyResult result;
            try
            {
                IntPtr first = pinnedText.AddrOfPinnedObject();
                result = Native.vetsi_parse_split_utf16(first, first + 2 * text.Length,
                                                        pinnedValues.AddrOfPinnedObject(),
                                                        (UIntPtr)(ulong)values.Length);
            }
            finally
            {
                pinnedValues.Free();
                pinnedText.Free();
            }
            ThrowMany(result, 0);
            Array.Resize(ref values, (int)result.Count);
            return values;
        }

        /// <summary>The text in a field of <paramref name="width"/> (at most 255
        /// used) with <paramref name="decimals"/> digits after the point;
        /// scientific notation for decimals &lt; 0.</summary>
        /// <param name="value">The double, widened exactly.</param>
        /// <param name="width">The field's width.</param>
        /// <param name="decimals">The digits after the point, or below 0 for scientific.</param>
        public static string Format(double value, int width = 0, int decimals = -1) =>
            Write((first, last) => Native.vetsi_to_chars(first, last, value, width, decimals));

        /// <summary>The text of a float, widened exactly, as <see cref="Format(double, int, int)"/>.</summary>
        /// <param name="value">The float.</param>
        /// <param name="width">The field's width.</param>
        /// <param name="decimals">The digits after the point, or below 0 for scientific.</param>
        public static string Format(float value, int width = 0, int decimals = -1) =>
            Write((first, last) => Native.vetsi_to_chars_float(first, last, value, width, decimals));

        /// <summary>The text of an extended value, as <see cref="Format(double, int, int)"/>;
        /// an unsupported encoding raises <see cref="InvalidArithmeticException"/>.</summary>
        /// <param name="value">The value.</param>
        /// <param name="width">The field's width.</param>
        /// <param name="decimals">The digits after the point, or below 0 for scientific.</param>
        public static string Format(Extended value, int width = 0, int decimals = -1) =>
            Write((first, last) => Native.vetsi_to_chars_extended(first, last, value, width, decimals));

        /// <summary>The text of each value, as <see cref="Format(double, int, int)"/> writes it.</summary>
        /// <param name="values">The values.</param>
        /// <param name="width">The field's width.</param>
        /// <param name="decimals">The digits after the point, or below 0 for scientific.</param>
        public static string[] FormatMany(IEnumerable<double> values, int width = 0, int decimals = -1)
        {
            if (values == null) throw new ArgumentNullException(nameof(values));
            var texts = new List<string>();
            var chunk = new List<double>();
            foreach (double value in values)
            {
                chunk.Add(value);
                if (chunk.Count == ChunkItems) FormatChunk(chunk, width, decimals, texts);
            }
            FormatChunk(chunk, width, decimals, texts);
            return texts.ToArray();
        }

        // The bulk calls go to the library in chunks, so that a long sequence
        // is never held twice at once.
        private const int ChunkItems = 4096;
        private const int ChunkUnits = 1 << 20;

        // The texts gathered in `chunk`, their ends in `offsets`, read into
        // `values`; both start again empty.
        private static void ParseChunk(StringBuilder chunk, List<UIntPtr> offsets, List<double> values)
        {
            int count = offsets.Count - 1;
            if (count == 0) return;
            string data = chunk.ToString();
            var read = new double[count];
            UIntPtr[] ends = offsets.ToArray();
            GCHandle pinnedData = GCHandle.Alloc(data, GCHandleType.Pinned);
            GCHandle pinnedOffsets = GCHandle.Alloc(ends, GCHandleType.Pinned);
            GCHandle pinnedValues = GCHandle.Alloc(read, GCHandleType.Pinned);
            ManyResult result;
            try
            {
                result = Native.vetsi_parse_many_utf16(pinnedData.AddrOfPinnedObject(),
                                                       pinnedOffsets.AddrOfPinnedObject(),
                                                       (UIntPtr)(ulong)count,
                                                       pinnedValues.AddrOfPinnedObject());
            }
            finally
            {
                pinnedValues.Free();
                pinnedOffsets.Free();
                pinnedData.Free();
            }
            ThrowMany(result, values.Count);
            values.AddRange(read);
            chunk.Clear();
            offsets.Clear();
            offsets.Add(UIntPtr.Zero);
        }

        private static void FormatChunk(List<double> chunk, int width, int decimals, List<string> texts)
        {
            if (chunk.Count == 0) return;
            double[] values = chunk.ToArray();
            var room = new byte[values.Length * Native.FormatMaxLength];
            var offsets = new UIntPtr[values.Length + 1];
            GCHandle pinnedValues = GCHandle.Alloc(values, GCHandleType.Pinned);
            GCHandle pinnedRoom = GCHandle.Alloc(room, GCHandleType.Pinned);
            GCHandle pinnedOffsets = GCHandle.Alloc(offsets, GCHandleType.Pinned);
            ManyResult result;
            try
            {
                IntPtr first = pinnedRoom.AddrOfPinnedObject();
                result = Native.vetsi_format_many(pinnedValues.AddrOfPinnedObject(),
                                                  (UIntPtr)(ulong)values.Length, width, decimals,
                                                  first, first + room.Length,
                                                  pinnedOffsets.AddrOfPinnedObject());
            }
            finally
            {
                pinnedOffsets.Free();
                pinnedRoom.Free();
                pinnedValues.Free();
            }
            // Each text has the room of the longest: no status but Ok is
            // possible, and none other is ever read past.
            ThrowMany(result, texts.Count);
            for (int i = 0; i < values.Length; ++i)
            {
                int start = (int)(ulong)offsets[i];
                texts.Add(Encoding.ASCII.GetString(room, start, (int)(ulong)offsets[i + 1] - start));
            }
            chunk.Clear();
        }

        // The text that writer puts into room for the longest one, read only
        // where the writing succeeded. A writing call refuses an encoding with
        // VETSI_INVALID_ARGUMENT; writing raises, as the library's FormatReal
        // does, an invalid operation for it.
        private static string Write(Func<IntPtr, IntPtr, Native.CharsResult> writer)
        {
            byte[] room = new byte[Native.FormatMaxLength];
            GCHandle pin = GCHandle.Alloc(room, GCHandleType.Pinned);
            Native.CharsResult written;
            IntPtr first;
            try
            {
                first = pin.AddrOfPinnedObject();
                written = writer(first, first + room.Length);
            }
            finally
            {
                pin.Free();
            }
            Native.Check(written.Status == Status.InvalidArgument ? Status.InvalidOperation : written.Status);
            return Encoding.ASCII.GetString(room, 0, (int)((long)written.Ptr - (long)first));
        }

        private delegate Status Reader<T>(IntPtr first, IntPtr last, out T value, out int position);

        // The text's UTF-16 units, read where the string keeps them.
        private static Status Read<T>(string text, Reader<T> reader, out T value, out int position)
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

        private static Status ParseInto(string text, out double value, out int position) =>
            Read<double>(text, Native.vetsi_parse_utf16, out value, out position);

        private static Status ParseInto(string text, out float value, out int position) =>
            Read<float>(text, Native.vetsi_parse_float_utf16, out value, out position);

        private static Status ParseInto(string text, out Extended value, out int position) =>
            Read<Extended>(text, Native.vetsi_parse_extended_utf16, out value, out position);

        private static void Throw(Status status, int position)
        {
            if (status == Status.InvalidArgument)
                throw new ParseException(Native.Message(status), position);
            Native.Check(status);
        }

        // A bulk call's failure, its index counted from the sequence's start
        // (`done` items before this call's first).
        private static void ThrowMany(ManyResult result, int done)
        {
            if (result.Status == Status.Ok) return;
            int index = done + (int)(ulong)result.Index;
            if (result.Status == Status.InvalidArgument)
                throw new ParseException(Native.Message(result.Status), result.Position, index);
            if (result.Status == Status.Overflow || result.Status == Status.ResultOutOfRange)
                throw new BulkOverflowException(Native.Message(result.Status), index);
            Native.Check(result.Status);
        }
    }

    // The C interface's statuses (vetsi/vetsi.h), each with the exception it
    // raises here; tools/check_status_table.py holds them to the header and to
    // the table of docs/bindings.md.
    internal enum Status
    {
        // statuses: begin
        Ok = 0,
        InvalidArgument = 1,    // ParseException (reading); writing: as InvalidOperation
        ResultOutOfRange = 2,   // OverflowException (BulkOverflowException in a bulk call)
        ValueTooLarge = 3,      // never raised: every text is given the room of the longest
        InvalidOperation = 4,   // InvalidArithmeticException
        ZeroDivide = 5,         // DivideByZeroException
        Overflow = 6,           // OverflowException (BulkOverflowException in a bulk call)
        OutOfMemory = 7,        // OutOfMemoryException
        TextTooLong = 8,        // ArgumentException (a string is shorter than 2^31 units)
        // statuses: end
    }

    // vetsi_many_result.
    [StructLayout(LayoutKind.Sequential)]
    internal struct ManyResult
    {
        public UIntPtr Count;
        public UIntPtr Index;
        public int Position;
        public Status Status;
    }

    internal static class Native
    {
        private const string Library = "vetsi_realtext";
        // VETSI_FORMAT_MAX_LENGTH: the room of the longest text.
        internal const int FormatMaxLength = 255;

        // vetsi_from_chars_result and vetsi_to_chars_result alike.
        [StructLayout(LayoutKind.Sequential)]
        internal struct CharsResult
        {
            public IntPtr Ptr;
            public Status Status;
        }

        // Raises the exception of a status other than VETSI_OK, by the table
        // of the statuses; a status this file does not know (a newer library's)
        // is an error too.
        internal static void Check(Status status)
        {
            switch (status)
            {
                case Status.Ok:
                    return;
                case Status.InvalidArgument:
                    throw new ParseException(Message(status), 0);
                case Status.ResultOutOfRange:
                case Status.Overflow:
                    throw new OverflowException(Message(status));
                case Status.InvalidOperation:
                    throw new InvalidArithmeticException(Message(status));
                case Status.ZeroDivide:
                    throw new DivideByZeroException(Message(status));
                case Status.OutOfMemory:
                    throw new OutOfMemoryException(Message(status));
                case Status.TextTooLong:
                    throw new ArgumentException(Message(status));
                default:
                    throw new InvalidOperationException("vetsi: status " + (int)status + " " + Message(status));
            }
        }

        internal static string Message(Status status) => Marshal.PtrToStringAnsi(vetsi_status_message(status));

        [DllImport(Library)] internal static extern IntPtr vetsi_status_message(Status status);
        [DllImport(Library)] internal static extern int vetsi_version();
        [DllImport(Library)]
        internal static extern Status vetsi_parse_utf16(IntPtr first, IntPtr last, out double value,
                                                        out int position);
        [DllImport(Library)]
        internal static extern Status vetsi_parse_float_utf16(IntPtr first, IntPtr last, out float value,
                                                              out int position);
        [DllImport(Library)]
        internal static extern Status vetsi_parse_extended_utf16(IntPtr first, IntPtr last,
                                                                 out Extended value, out int position);
        [DllImport(Library)]
        internal static extern ManyResult vetsi_parse_many_utf16(IntPtr data, IntPtr offsets, UIntPtr count,
                                                                 IntPtr values);
        [DllImport(Library)]
        internal static extern ManyResult vetsi_parse_split_utf16(IntPtr first, IntPtr last, IntPtr values,
                                                                  UIntPtr capacity);
        [DllImport(Library)]
        internal static extern ManyResult vetsi_format_many(IntPtr values, UIntPtr count, int width,
                                                            int decimals, IntPtr first, IntPtr last,
                                                            IntPtr offsets);
        [DllImport(Library)]
        internal static extern CharsResult vetsi_to_chars(IntPtr first, IntPtr last, double value, int width,
                                                          int decimals);
        [DllImport(Library)]
        internal static extern CharsResult vetsi_to_chars_float(IntPtr first, IntPtr last, float value,
                                                                int width, int decimals);
        [DllImport(Library)]
        internal static extern CharsResult vetsi_to_chars_extended(IntPtr first, IntPtr last,
                                                                   Extended value, int width,
                                                                   int decimals);
        [DllImport(Library)] internal static extern Extended vetsi_extended_from_double(double value);
        [DllImport(Library)] internal static extern Extended vetsi_extended_from_int64(long value);
        [DllImport(Library)] internal static extern Extended vetsi_extended_from_uint64(ulong value);
        [DllImport(Library)] internal static extern Extended vetsi_extended_negate(Extended a);
        [DllImport(Library)] internal static extern Status vetsi_extended_to_double(Extended a, out double result);
        [DllImport(Library)] internal static extern Status vetsi_extended_round(Extended a, out Extended result);
        [DllImport(Library)] internal static extern Status vetsi_extended_add(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern Status vetsi_extended_sub(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern Status vetsi_extended_mul(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern Status vetsi_extended_div(Extended a, Extended b, out Extended result);
        [DllImport(Library)] internal static extern Status vetsi_extended_compare(Extended a, Extended b, out int order);
    }
}
