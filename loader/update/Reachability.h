#pragma once
// Reachability check before a download: an ICMP echo where the system lets this user send one,
// otherwise a TCP connect to the host's HTTP port. Same time limit either way.
#include <QHostAddress>

enum class EchoResult { Reply, NoReply, Unavailable };

// One echo request without payload to an IPv4 address; Unavailable when no ICMP socket can be had.
EchoResult IcmpEcho(const QHostAddress &address, int timeoutMs);
bool TcpConnects(const QHostAddress &address, quint16 port, int timeoutMs);
bool HostAnswers(const QHostAddress &address, quint16 httpPort, int timeoutMs);
