#include "ghostscript/PdfWriteWire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace pdfwrite_wire {

namespace {

void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool get32(const std::string &in, std::size_t &at, uint32_t &v)
{
    if (in.size() < at + 4)
        return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

} // namespace

std::string encodeStart(const Start &start)
{
    std::string out;
    put32(out, static_cast<uint32_t>(start.memoryBytes));
    put32(out, static_cast<uint32_t>(start.memoryBytes >> 32));
    put32(out, static_cast<uint32_t>(start.arguments.size()));
    for (const std::string &a : start.arguments) {
        put32(out, static_cast<uint32_t>(a.size()));
        out += a;
    }
    return out;
}

bool decodeStart(const std::string &body, Start &start)
{
    std::size_t at = 0;
    uint32_t low = 0, high = 0, count = 0;
    if (!get32(body, at, low) || !get32(body, at, high) || !get32(body, at, count) || count > 1000)
        return false;
    start.memoryBytes = (static_cast<uint64_t>(high) << 32) | low;
    start.arguments.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!get32(body, at, length) || body.size() - at < length)
            return false;
        std::string argument = body.substr(at, length);
        // Each becomes a C string for the interpreter.
        if (argument.find('\0') != std::string::npos)
            return false;
        start.arguments.push_back(std::move(argument));
        at += length;
    }
    return at == body.size();
}

std::string encodeInput(uint32_t wallSeconds)
{
    std::string out;
    put32(out, wallSeconds);
    return out;
}

bool decodeInput(const std::string &body, uint32_t &wallSeconds)
{
    std::size_t at = 0;
    return get32(body, at, wallSeconds) && at == body.size();
}

std::string encodeDone(const Done &done)
{
    std::string out;
    for (int32_t v : {static_cast<int32_t>(done.ending), done.runCode, done.exitCode, done.signal})
        put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(done.peakBytes));
    put32(out, static_cast<uint32_t>(done.peakBytes >> 32));
    return out;
}

bool decodeDone(const std::string &body, Done &done)
{
    std::size_t at = 0;
    uint32_t v[6];
    for (uint32_t &x : v)
        if (!get32(body, at, x))
            return false;
    if (at != body.size() || v[0] > static_cast<uint32_t>(Ending::Lost))
        return false;
    done.ending = static_cast<Ending>(v[0]);
    done.runCode = static_cast<int32_t>(v[1]);
    done.exitCode = static_cast<int32_t>(v[2]);
    done.signal = static_cast<int32_t>(v[3]);
    done.peakBytes = (static_cast<uint64_t>(v[5]) << 32) | v[4];
    return true;
}

bool send(int socket, Type type, const std::string &body, int fd)
{
    if (body.size() + 1 > kMaxMessage)
        return false;
    std::string message(1, static_cast<char>(type));
    message += body;
    iovec iov {message.data(), message.size()};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t sent;
    do {
        sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

bool receive(int socket, Type &type, std::string &body, int &fd)
{
    fd = -1;
    std::string buffer(kMaxMessage, '\0');
    iovec iov {buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t got;
    do {
        got = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof received);
            if (fd < 0)
                fd = received;
            else
                ::close(received); // one descriptor a message, no more
        }
    }
    if (got <= 0 || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        return false;
    }
    type = static_cast<Type>(buffer[0]);
    body.assign(buffer, 1, static_cast<std::size_t>(got) - 1);
    return true;
}

} // namespace pdfwrite_wire
