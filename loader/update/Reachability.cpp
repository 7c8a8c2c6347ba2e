/*
 * Tells whether a host answers before a download. IcmpEcho sends one echo request through the
 * platform's means: the ICMP helper on Windows, a ping or raw socket on Unix, and elsewhere
 * nothing. HostAnswers falls back to a TCP connect only when IcmpEcho reports Unavailable.
 */
#include "Reachability.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#elif defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#if defined(Q_OS_WIN)

EchoResult IcmpEcho(const QHostAddress &address, int timeoutMs)
{
    HANDLE h = IcmpCreateFile();
    // Windows reports Unavailable only when no ICMP handle can be had. Every other failure counts
    // as no reply.
    if (h == INVALID_HANDLE_VALUE)
        return EchoResult::Unavailable;
    char reply[sizeof(ICMP_ECHO_REPLY) + 8 + 64];
    const IPAddr dest = htonl(address.toIPv4Address());
    const DWORD n = IcmpSendEcho(h, dest, nullptr, 0, nullptr, reply, sizeof reply, DWORD(timeoutMs));
    IcmpCloseHandle(h);
    // IcmpSendEcho returns the number of replies stored, so 0 covers both a timeout and an error.
    return n > 0 ? EchoResult::Reply : EchoResult::NoReply;
}

#elif defined(Q_OS_UNIX)

namespace {

// The one's-complement sum over 16-bit big-endian words. For type 8, id 0x1234 and seq 1, the sum
// is 0x0800+0x1234+0x0001 = 0x1A35, giving 0xE5CA. A carry folds back in, so 0x1FFFE becomes
// 0xFFFF.
uint16_t checksum(const uint8_t *p, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += uint32_t(p[i] << 8 | p[i + 1]);
    if (n & 1)
        sum += uint32_t(p[n - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

} // namespace

EchoResult IcmpEcho(const QHostAddress &address, int timeoutMs)
{
    // An unprivileged ping socket where the system allows it, else a raw socket (privileged users).
    bool raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0)
        return EchoResult::Unavailable;

    const uint16_t id = uint16_t(getpid());
    // Each call uses the next sequence number, so a late reply to an earlier request is not
    // counted. The number wraps after 65535.
    static uint16_t sequence = 0;
    const uint16_t seq = ++sequence;
    uint8_t request[8] = {8, 0, 0, 0, uint8_t(id >> 8), uint8_t(id), uint8_t(seq >> 8), uint8_t(seq)};
    const uint16_t sum = checksum(request, sizeof request);
    request[2] = uint8_t(sum >> 8);
    request[3] = uint8_t(sum);

    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&dest), sizeof dest) < 0) {
        const int err = errno;
        close(fd);
        // EPERM or EACCES means the system forbids the echo, so the TCP fallback is used. Any
        // other send error is final.
        return (err == EPERM || err == EACCES) ? EchoResult::Unavailable : EchoResult::NoReply;
    }

    QElapsedTimer clock;
    clock.start();
    EchoResult result = EchoResult::NoReply;
    for (;;) {
        // The wait is recomputed after each packet, so stray packets never stretch it past
        // timeoutMs.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        // 0 is a timeout and -1 an error; both leave NoReply.
        if (poll(&p, 1, int(left)) <= 0)
            break;
        uint8_t buf[1500];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n <= 0)
            continue;
        size_t off = 0;
        if (raw) {
            // A raw socket delivers the IP header too. Its length is the low nibble in 32-bit
            // words, so 5 means an offset of 20.
            off = size_t(buf[0] & 0x0F) * 4;
            if (from.sin_addr.s_addr != dest.sin_addr.s_addr)
                continue;
        }
        if (size_t(n) < off + 8 || buf[off] != 0)
            continue; // not an echo reply (a raw socket on loopback also sees our own request)
        const uint16_t rseq = uint16_t(buf[off + 6] << 8 | buf[off + 7]);
        const uint16_t rid = uint16_t(buf[off + 4] << 8 | buf[off + 5]);
        // Only the sequence is matched on a ping socket, where the system may set the identifier.
        // A raw socket sees every ICMP packet, so it also checks the identifier.
        if (rseq == seq && (!raw || rid == id)) {
            result = EchoResult::Reply;
            break;
        }
    }
    close(fd);
    return result;
}

#else

EchoResult IcmpEcho(const QHostAddress &, int)
{
    return EchoResult::Unavailable;
}

#endif

bool TcpConnects(const QHostAddress &address, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    const bool ok = socket.waitForConnected(timeoutMs);
    // abort drops the connection at once. Only whether it was made within the limit counts.
    socket.abort();
    return ok;
}

bool HostAnswers(const QHostAddress &address, quint16 httpPort, int timeoutMs)
{
    const EchoResult echo = IcmpEcho(address, timeoutMs);
    // A reply or no reply is final. The TCP port is tried only when no echo could be sent at all.
    if (echo != EchoResult::Unavailable)
        return echo == EchoResult::Reply;
    return TcpConnects(address, httpPort, timeoutMs);
}
