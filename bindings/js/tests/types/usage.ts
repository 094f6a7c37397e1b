// The package's declarations, held to `tsc --strict` (check.sh): every call
// as a user writes it, with the types it must give, and the misuses the
// declarations must refuse.
import {
  Extended, InvalidOperationError, OverflowError, ParseError, ZeroDivideError, format, parse,
  formatMany, parseExtended, parseMany, runProgram, version,
} from 'vetsi';
import type { ProgramRun } from 'vetsi';

const value: number = parse('1.5');
const extended: Extended = parseExtended('1.5');
const values: Float64Array = parseMany('1 2 3');
const listed: Float64Array = parseMany(['1', '2\n']);
const written: string[] = formatMany(listed, 8, 3).concat(formatMany([1, 2]));
const texts: string[] = [format(value), format(value, 8), format(extended, 8, 3)];
const third: Extended = Extended.fromNumber(1).div(Extended.fromBits(0x4000, 0xc000000000000000n));
const fields: [number, bigint] = [third.signExponent, third.significand];
const order: -1 | 0 | 1 = third.compare(extended.add(extended).sub(extended).mul(extended).neg());
const rounded: number = third.roundToInteger().toNumber();
const shown: string = `${third.toString()} ${version}`;
const run: ProgramRun = runProgram('3 5\n');
const runs: [Uint8Array, Uint8Array, number] = [run.stdout, run.stderr, runProgram(new Uint8Array([51])).status];

try {
  parseMany('1 x');
} catch (e) {
  if (e instanceof ParseError) {
    const where: number = e.position;
    const which: number | undefined = e.index;
    const asSyntax: SyntaxError = e;
    console.log(where, which, asSyntax.message);
  }
  const ranges: RangeError[] = [new OverflowError(), new ZeroDivideError(), new InvalidOperationError()];
  console.log(ranges);
}

// @ts-expect-error: an Extended is made by fromBits or fromNumber
new Extended();
// @ts-expect-error: the fields are read only
third.significand = 1n;
// @ts-expect-error: the significand is a bigint
Extended.fromBits(0x3fff, 1);
// @ts-expect-error: a text is no value to write
format('1.5');
// @ts-expect-error: parse takes a string
parse(1.5);
// @ts-expect-error: compare takes an Extended
third.compare(1);
// @ts-expect-error: the program's input is a string or bytes
runProgram([51, 32, 53]);
// @ts-expect-error: formatMany takes numbers
formatMany(['1']);

console.log(values, texts, fields, order, rounded, shown, runs, written);
