// The program as a Windows process, started by CreateProcess on standard
// handles that this launcher made itself: pipes, files, the null device, a
// read-only file, a pipe whose reader has gone, a handle that is none. It
// checks the bytes of standard output and standard error and the whole 32-bit
// exit code.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

namespace vetsi {
namespace {

const std::string kPrompt = "Zadej 2 cisla: ";
const std::string kHex8 = "[0-9A-F]{8}";

// A handle of the launcher's, closed with its owner.
class Owned {
 public:
  Owned() = default;
  explicit Owned(HANDLE handle) : handle_(handle) {}
  Owned(Owned&& other) noexcept : handle_(other.Release()) {}
  Owned& operator=(Owned&& other) noexcept {
    Close();
    handle_ = other.Release();
    return *this;
  }
  ~Owned() { Close(); }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A path beside this launcher: the programs are found from where it runs.
std::wstring Beside(const char* relative) {
  wchar_t self[MAX_PATH * 4];
  std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH * 4));
  path.resize(path.find_last_of(L"\\/") + 1);
  for (const char* c = relative; *c != '\0'; ++c) path.push_back(*c == '/' ? L'\\' : *c);
  return path;
}

const std::wstring kProgram = Beside(VETSI_PROGRAM);
const std::wstring kProbe = Beside(FAULT_PROBE);

SECURITY_ATTRIBUTES Inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// A pipe whose one end the child inherits.
struct Pipe {
  Owned read, write;
  Pipe() {
    SECURITY_ATTRIBUTES attributes = Inheritable();
    HANDLE r, w;
    if (CreatePipe(&r, &w, &attributes, 1 << 16)) read = Owned(r), write = Owned(w);
  }
};

void KeepFromChild(const Owned& handle) {
  SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, 0);
}

std::string ReadToEnd(HANDLE handle) {
  std::string bytes;
  char buffer[4096];
  DWORD count;
  while (ReadFile(handle, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    bytes.append(buffer, count);
  }
  return bytes;
}

// A temporary file with `content`, deleted with its owner.
class TempFile {
 public:
  explicit TempFile(const std::string& content = "") {
    wchar_t directory[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, directory);
    GetTempFileNameW(directory, L"vts", 0, name);
    path_ = name;
    Owned file(Open(GENERIC_WRITE, CREATE_ALWAYS));
    DWORD written;
    WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  }
  ~TempFile() { DeleteFileW(path_.c_str()); }

  Owned Open(DWORD access, DWORD disposition = OPEN_EXISTING) const {
    SECURITY_ATTRIBUTES attributes = Inheritable();
    return Owned(CreateFileW(path_.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  std::string Content() const {
    Owned file(Open(GENERIC_READ));
    return ReadToEnd(file.get());
  }

 private:
  std::wstring path_;
};

Owned NullDevice(DWORD access) {
  SECURITY_ATTRIBUTES attributes = Inheritable();
  return Owned(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                           OPEN_EXISTING, 0, nullptr));
}

// A value that names no handle of the child.
const HANDLE kNoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x7FF0));

enum class In { Pipe, File, Null, NoHandle };
// SameAsInput: the input file's one handle, open both ways, is standard
// output too; the output is then the whole file.
enum class Out { Pipe, File, Null, ReadOnlyFile, ReaderGone, NoHandle, SameAsInput };

struct Outcome {
  std::string out, err;
  DWORD status = 0xFFFFFFFF;  // the whole exit code; this value when it did not end
  // For a file as input: where the program left its pointer, which the
  // launcher's handle shares.
  LONGLONG inputOffset = -1;
};

// Starts `program` with `args` and the standard handles asked for; `input`
// goes to a pipe or a file. Standard error is always a pipe.
Outcome Run(const std::wstring& program, const std::wstring& args, In in, const std::string& input,
            Out out = Out::Pipe) {
  TempFile inputFile(input), outputFile;
  Pipe inPipe, outPipe, errPipe;
  KeepFromChild(inPipe.write);
  KeepFromChild(outPipe.read);
  KeepFromChild(errPipe.read);
  Owned inHandle, outHandle;
  HANDLE childIn = inPipe.read.get(), childOut = outPipe.write.get();
  switch (in) {
    case In::File:
      inHandle =
          inputFile.Open(out == Out::SameAsInput ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ);
      childIn = inHandle.get();
      break;
    case In::Null:
      inHandle = NullDevice(GENERIC_READ), childIn = inHandle.get();
      break;
    case In::NoHandle:
      childIn = kNoHandle;
      break;
    case In::Pipe:
      break;
  }
  switch (out) {
    case Out::File:
      outHandle = outputFile.Open(GENERIC_WRITE), childOut = outHandle.get();
      break;
    case Out::ReadOnlyFile:
      outHandle = outputFile.Open(GENERIC_READ), childOut = outHandle.get();
      break;
    case Out::Null:
      outHandle = NullDevice(GENERIC_WRITE), childOut = outHandle.get();
      break;
    case Out::NoHandle:
      childOut = kNoHandle;
      break;
    case Out::ReaderGone:
      outPipe.read.Close();
      break;
    case Out::SameAsInput:
      childOut = childIn;
      outPipe.read.Close();
      break;
    case Out::Pipe:
      break;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = errPipe.write.get();
  std::wstring commandLine = L"\"" + program + L"\" " + args;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
    return {};
  }
  Owned processHandle(process.hProcess), thread(process.hThread);
  // Only the child holds its ends now: the pipes end when it does.
  inPipe.read.Close(), outPipe.write.Close(), errPipe.write.Close(), outHandle.Close();
  DWORD written;
  if (in == In::Pipe && !input.empty()) {
    WriteFile(inPipe.write.get(), input.data(), static_cast<DWORD>(input.size()), &written,
              nullptr);
  }
  inPipe.write.Close();
  Outcome outcome;
  if (outPipe.read.get() != nullptr) outcome.out = ReadToEnd(outPipe.read.get());
  outcome.err = ReadToEnd(errPipe.read.get());
  if (WaitForSingleObject(processHandle.get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(processHandle.get(), 0xFFFFFFFF);
    ADD_FAILURE() << "did not end";
    return outcome;
  }
  GetExitCodeProcess(processHandle.get(), &outcome.status);
  if (out == Out::File) outcome.out = outputFile.Content();
  if (out == Out::SameAsInput) outcome.out = inputFile.Content();
  LARGE_INTEGER offset;
  if (in == In::File && SetFilePointerEx(inHandle.get(), LARGE_INTEGER{}, &offset, FILE_CURRENT)) {
    outcome.inputOffset = offset.QuadPart;
  }
  return outcome;
}

Outcome RunProgram(In in, const std::string& input, Out out = Out::Pipe) {
  return Run(kProgram, L"", in, input, out);
}

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// The last-resort text for an error of `kind` with `message` (a pattern).
std::string LastResort(const std::string& kind, const std::string& module,
                       const std::string& message) {
  return "Exception " + kind + " in module " + module + " at " + kHex8 + "\\.\r\n" + message +
         "\r\n\r\n";
}

// At the end the bytes read beyond the dialogue's lines go back to a disk
// file, for its next reader; the end of the file is no byte of it, a 0x1A is.
TEST(Launcher, InputReadAheadGoesBackToTheFile) {
  struct Case {
    std::string input;
    LONGLONG offset;
  };
  const Case cases[] = {
      {"3 5\r\n\r\nline3\r\n", 7},
      {"3 5", 3},
      {"3\x1A"
       "5\r\n\r\n",
       1},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram(In::File, c.input);
    EXPECT_EQ(run.inputOffset, c.offset) << c.input;
    EXPECT_EQ(run.status, 0u) << c.input;
  }
}

// One handle of a disk file as standard input and standard output: the output
// moves the pointer they share, which is then no longer the program's to move
// back. It stays after the output, where the next writer starts.
TEST(Launcher, OutputOnTheInputsOwnHandleIsKept) {
  const std::string input = "3 5\r\n\r\nline3\nline4\n";
  const std::string five = kPrompt + "vetsi je:    5.000\r\n";
  const Outcome run = RunProgram(In::File, input, Out::SameAsInput);
  EXPECT_EQ(run.out, input + five);
  EXPECT_EQ(run.inputOffset, static_cast<LONGLONG>(input.size() + five.size()));
  EXPECT_EQ(run.status, 0u);
}

// Every kind of handle as input and as output; the bytes do not depend on it.
TEST(Launcher, PipesFilesAndTheNullDevice) {
  const std::string normal = kPrompt + "vetsi je:    5.000\r\n";
  const std::string empty = kPrompt + "vetsi je:    0.000\r\n";
  struct Case {
    In in;
    const char* input;
    Out out;
    std::string expected;
  };
  const Case cases[] = {
      {In::Pipe, "3 5\r\n\r\n", Out::Pipe, normal},
      {In::File, "3 5\r\n\r\n", Out::Pipe, normal},
      {In::Pipe, "3\r\n5\r\n\r\n", Out::File, normal},
      {In::File, "5 3", Out::File, normal},
      {In::Null, "", Out::Pipe, empty},
      {In::Null, "", Out::File, empty},
      {In::Pipe, "", Out::Pipe, empty},
      // The null device takes everything, as a character device.
      {In::Pipe, "3 5\r\n\r\n", Out::Null, ""},
      {In::Null, "", Out::Null, ""},
      // Ctrl-Z ends the input, from a pipe and from a file alike.
      {In::Pipe,
       "3\x1A"
       "5\r\n\r\n",
       Out::Pipe, kPrompt + "vetsi je:    3.000\r\n"},
      {In::File,
       "3\x1A"
       "5\r\n\r\n",
       Out::File, kPrompt + "vetsi je:    3.000\r\n"},
      {In::Pipe, "\x1A\r\n", Out::Pipe, empty},
      {In::File, "abc 5\r\n", Out::Pipe, kPrompt + "EInOutError: Invalid numeric input\r\n"},
      {In::Pipe, "1e400 1\r\n", Out::File, kPrompt + "EOverflow: Floating point overflow\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram(c.in, c.input, c.out);
    const std::string label = c.input + std::string(" in ") + std::to_string(int(c.in)) + " out " +
                              std::to_string(int(c.out));
    EXPECT_EQ(run.out, c.expected) << label;
    EXPECT_EQ(run.err, "") << label;
    EXPECT_EQ(run.status, 0u) << label;
  }
}

TEST(Launcher, TheReportsOwnErrorGoesToTheLastResort) {
  const Outcome run = RunProgram(In::Pipe, "abc 1e400\r\n");
  EXPECT_EQ(run.out, kPrompt + "EOverflow: Floating point overflow\r\n");
  EXPECT_TRUE(
      Matches(run.err, LastResort("EInOutError", "vetsi\\.exe", "Invalid numeric input\\.")))
      << run.err;
  EXPECT_EQ(run.status, 1u);
}

// The system's own codes: 232 for a pipe without a reader, 5 for a file open
// only for reading, 6 for a handle that is none; 105 where standard output
// cannot be used at all.
TEST(Launcher, HandlesTheSystemRefuses) {
  struct Case {
    In in;
    const char* input;
    Out out;
    std::string out_bytes, err;
    DWORD status;
  };
  const Case cases[] = {
      // A reader that has gone wanted nothing more.
      {In::Pipe, "3 5\r\n\r\n", Out::ReaderGone, "", "", 0},
      {In::Pipe, "abc 1e400\r\n", Out::ReaderGone, "",
       LastResort("EInOutError", "vetsi\\.exe", "I/O error 232\\."), 1},
      {In::Pipe, "3 5\r\n\r\n", Out::ReadOnlyFile, "",
       LastResort("EInOutError", "vetsi\\.exe", "File access denied\\."), 1},
      {In::NoHandle, "", Out::Pipe, kPrompt + "EInOutError: I/O error 6\r\n", "", 0},
      {In::Pipe, "3 5\r\n\r\n", Out::NoHandle, "",
       LastResort("EInOutError", "vetsi\\.exe", "I/O error 105\\."), 1},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram(c.in, c.input, c.out);
    const std::string label = "out " + std::to_string(int(c.out));
    EXPECT_EQ(run.out, c.out_bytes) << label;
    EXPECT_TRUE(Matches(run.err, c.err)) << label << ": " << run.err;
    EXPECT_EQ(run.status, c.status) << label;
  }
}

// Two bytes of input: the no-layer probe reads one and faults in the give-back
// of the other.
Outcome RunProbe(const std::wstring& args) { return Run(kProbe, args, In::Pipe, "xy"); }

TEST(Launcher, FaultsInsideTheDialoguesRegionAreReported) {
  struct Case {
    const wchar_t* fault;
    std::string out;
  };
  const Case cases[] = {
      {L"segv", "EAccessViolation: Access violation at address " + kHex8 +
                    " in module 'fault_probe\\.exe'\\. Write of address 00000010\r\n"},
      {L"intdiv", "EDivByZero: Division by zero\r\n"},
      {L"stack", "EStackOverflow: Stack overflow\r\n"},
      {L"oom", "EOutOfMemory: Out of memory\r\n"},
      {L"exhausted", "EOutOfMemory: Out of memory\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProbe(std::wstring(L"guarded ") + c.fault);
    EXPECT_TRUE(Matches(run.out, c.out)) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0u);
  }
}

TEST(Launcher, FaultsOutsideEveryRegionGoToTheLastResort) {
  struct Case {
    const wchar_t* fault;
    std::string err;
  };
  const Case cases[] = {
      {L"segv", LastResort("EAccessViolation", "fault_probe\\.exe",
                           "Access violation at address " + kHex8 +
                               " in module 'fault_probe\\.exe'\\. Write of address 00000010\\.")},
      {L"intdiv", LastResort("EDivByZero", "fault_probe\\.exe", "Division by zero\\.")},
      // Reported from the reserve stack.
      {L"stack", LastResort("EStackOverflow", "fault_probe\\.exe", "Stack overflow\\.")},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProbe(std::wstring(L"unguarded ") + c.fault);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Matches(run.err, c.err)) << run.err;
    EXPECT_EQ(run.status, 1u);
  }
}

// Going back into the region from a fault inside a throw (a cleanup that
// faults while the exception is in flight) would leave the unwinder half
// way: the last resort reports it instead, and its report needs no memory.
// (Wine's heap refuses a bad pointer without a fault, so the fault inside the
// allocator is not shown here.)
TEST(Launcher, WhereResumingIsUnsoundTheLastResort) {
  const std::string accessViolation = "Access violation at address " + kHex8 +
                                      " in module 'fault_probe\\.exe'\\. (Write|Read) of address " +
                                      kHex8 + "\\.";
  for (const wchar_t* args : {L"guarded unwinding", L"unguarded segv-no-memory"}) {
    const Outcome run = RunProbe(args);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        Matches(run.err, LastResort("EAccessViolation", "fault_probe\\.exe", accessViolation)))
        << run.err;
    EXPECT_EQ(run.status, 1u);
  }
}

// Without the error layer a numbered ending; Windows keeps the whole number
// as the exit code, above 255 too.
TEST(Launcher, NumberedEndingsKeepTheirWholeNumber) {
  struct Case {
    const wchar_t* args;
    std::string number;
    DWORD status;
  };
  const Case cases[] = {
      {L"no-layer intdiv", " 200", 200},
      {L"no-layer segv", " 216", 216},
      {L"start oom", " 203", 203},
      {L"no-layer io", "1117", 1117},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProbe(c.args);
    EXPECT_TRUE(Matches(run.out, "Runtime error" + c.number + " at " + kHex8 + "\r\n")) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
  }
}

}  // namespace
}  // namespace vetsi
