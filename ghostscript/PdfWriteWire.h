#pragma once

// The messages between a conversion and the process that runs its
// interpreters (tessal-pdfwrite), one per datagram of a SOCK_SEQPACKET pair,
// descriptors passed alongside. Plain C++: both sides use it.

#include <cstdint>
#include <string>
#include <vector>

namespace pdfwrite_wire {

// The descriptor number the interpreter writes the PDF through: the
// argument vector names it as "/proc/self/fd/<kOutputFd>".
constexpr int kOutputFd = 63;
// The socket to the conversion, in the worker process.
constexpr int kControlFd = 3;

enum class Type : char {
    // Conversion to worker.
    Start = 'S', // a fresh interpreter for one document: limits and arguments; the PDF's descriptor
    Input = 'I', // the complete print file's descriptor; the wall-clock limit starts
    Kill = 'K',  // end the document's interpreter now
    // Worker to conversion.
    Done = 'D', // the document's interpreter has ended: how, and its codes
};

// How a document's interpreter ended.
enum class Ending : int32_t {
    Ran = 0,       // it returned: the codes tell whether it wrote the PDF
    TimedOut = 1,  // past its wall-clock or CPU limit, and killed
    Killed = 2,    // ended on request
    Crashed = 3,   // a signal ended it (`signal`)
    Lost = 4,      // it could not be started, or ended without a word
};

struct Start {
    uint64_t memoryBytes = 0;
    std::vector<std::string> arguments;
};

struct Done {
    Ending ending = Ending::Lost;
    int32_t runCode = 0;  // gsapi_init_with_args
    int32_t exitCode = 0; // gsapi_exit
    int32_t signal = 0;
    uint64_t peakBytes = 0; // the most address space the interpreter's process took
};

// One message: its type and body, at most kMaxMessage bytes.
constexpr std::size_t kMaxMessage = 64 * 1024;

std::string encodeStart(const Start &start);
bool decodeStart(const std::string &body, Start &start);
std::string encodeInput(uint32_t wallSeconds);
bool decodeInput(const std::string &body, uint32_t &wallSeconds);
std::string encodeDone(const Done &done);
bool decodeDone(const std::string &body, Done &done);

// Sends `type` and `body` with up to one descriptor (-1 for none). False
// when the peer is gone.
bool send(int socket, Type type, const std::string &body, int fd = -1);
// Receives one message; its descriptor (close-on-exec) in `fd`, -1 when it
// carried none. False at the end of the stream or on a malformed message.
bool receive(int socket, Type &type, std::string &body, int &fd);

} // namespace pdfwrite_wire
