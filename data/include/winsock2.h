/* winsock2.h - Windows sockets 2 (ws2_32): sockets, addresses, name
 * lookup and the WSA functions. */
#ifndef _WINSOCK2_H
#define _WINSOCK2_H

#include <windows.h>

/* Declares the ws2_32 socket calls with the address and set types they share, and builds the
   fd_set operations here as macros and one inline function. WSAStartup must succeed before other
   socket calls and is paired with WSACleanup. A server goes through socket, bind, listen and
   accept, a client through socket and connect; both then use send and recv and finish with
   closesocket. Most failures return SOCKET_ERROR or INVALID_SOCKET and leave the reason in
   WSAGetLastError, which must be read before another call replaces it. */
#define WSAAPI stdcall
typedef UINT_PTR SOCKET;
typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef unsigned long u_long;
/* SOCKET is unsigned, so a test for less than zero never fires; compare with this value instead. */
#define INVALID_SOCKET (SOCKET)(~0)
#define SOCKET_ERROR (-1)
#define FD_SETSIZE 64
/* A counted array, not a bit mask as on Unix: fd_count says how many leading slots are in use, and
   the rest hold leftovers. That is why FD_ZERO need only reset the count. The limit of 64 is on
   the number of sockets, not on their values. */
typedef struct fd_set {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
} fd_set, FD_SET, *PFD_SET, *LPFD_SET;
#define FD_ZERO(set) (((fd_set *)(set))->fd_count = 0)
/* When the set is full the socket is dropped without a sign, so callers with more than 64 sockets
   must split them. There is no check for duplicates: adding a socket twice uses two slots. The set
   argument is evaluated several times, so it should have no side effects. */
#define FD_SET(fd, set)                                                               \
    do {                                                                              \
        if (((fd_set *)(set))->fd_count < FD_SETSIZE)                                 \
            ((fd_set *)(set))->fd_array[((fd_set *)(set))->fd_count++] = (fd);        \
    } while (0)
/* A linear search of the used slots. After select returns, the set holds the ready sockets, so a
   hit means ready. */
inline int __WSAFDIsSet(SOCKET fd, fd_set *set)
{
    for (u_int i = 0; i < set->fd_count; i++)
        if (set->fd_array[i] == fd)
            return 1;
    return 0;
}
#define FD_ISSET(fd, set) __WSAFDIsSet((SOCKET)(fd), (fd_set *)(set))
/* Fills the hole with the last entry, so order is not kept: clearing 7 from {7, 9, 12} leaves {12,
   9}. It stops at the first match, so a socket added twice is still in the set afterwards. The qv_
   names keep the locals from clashing with names in the caller's arguments. */
#define FD_CLR(fd, set)                                                                 \
    do {                                                                                \
        fd_set *qv_set_ = (fd_set *)(set);                                              \
        for (u_int qv_i_ = 0; qv_i_ < qv_set_->fd_count; qv_i_++)                       \
            if (qv_set_->fd_array[qv_i_] == (SOCKET)(fd)) {                             \
                qv_set_->fd_array[qv_i_] = qv_set_->fd_array[--qv_set_->fd_count];      \
                break;                                                                  \
            }                                                                           \
    } while (0)
struct timeval {
    long tv_sec;
    long tv_usec;
};
typedef struct timeval TIMEVAL, *PTIMEVAL, *LPTIMEVAL;
struct in_addr {
    union {
        struct {
            u_char s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            u_short s_w1, s_w2;
        } S_un_w;
        u_long S_addr;
    } S_un;
};
#define s_addr S_un.S_addr
typedef struct in_addr IN_ADDR, *PIN_ADDR, *LPIN_ADDR;
typedef u_short ADDRESS_FAMILY;
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};
typedef struct sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;
/* Same 16 bytes as sockaddr (2 + 2 + 4 + 8 against 2 + 14), which is what lets its pointer be cast
   for bind and connect. The port goes in through htons: 80 is stored as 0x5000 on a little-endian
   machine. */
struct sockaddr_in {
    short sin_family;
    u_short sin_port;
    struct in_addr sin_addr;
    char sin_zero[8];
};
typedef struct sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;
/* Room for an address of any family: 2 + 6 + 8 + 112 makes 128 bytes, and the int64 member forces
   8-byte alignment. */
struct sockaddr_storage {
    short ss_family;
    char __ss_pad1[6];
    int64 __ss_align;
    char __ss_pad2[112];
};
/* Returned by the name lookups in memory that Winsock owns and reuses within the thread. Copy what
   is needed before the next lookup and do not free it. h_addr_list ends with a null pointer. */
struct hostent {
    char *h_name;
    char **h_aliases;
    short h_addrtype;
    short h_length;
    char **h_addr_list;
};
#define h_addr h_addr_list[0]
typedef struct hostent HOSTENT, *PHOSTENT, *LPHOSTENT;
struct servent {
    char *s_name;
    char **s_aliases;
    short s_port;
    char *s_proto;
};
struct protoent {
    char *p_name;
    char **p_aliases;
    short p_proto;
};
struct linger {
    u_short l_onoff;
    u_short l_linger;
};
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char *lpVendorInfo;
} WSADATA, *LPWSADATA;
typedef struct _WSABUF {
    u_long len;
    char *buf;
} WSABUF, *LPWSABUF;
typedef HANDLE WSAEVENT;
typedef OVERLAPPED WSAOVERLAPPED, *LPWSAOVERLAPPED;

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY (u_long)0x00000000
/* In host order, so it needs htonl before it goes into s_addr. INADDR_ANY and INADDR_BROADCAST
   read the same in both orders. */
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_BROADCAST (u_long)0xffffffff
#define INADDR_NONE 0xffffffff
#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001
#define SOMAXCONN 0x7fffffff
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_WAITALL 0x8
#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02
#define IOCPARM_MASK 0x7f
#define IOC_IN 0x80000000
#define FIONREAD 0x4004667FL
/* FIONBIO carries the IOC_IN bit because ioctlsocket reads its argument; FIONREAD lacks it because
   the byte count is written back. */
#define FIONBIO 0x8004667EL
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define WSABASEERR 10000
#define WSAEINTR 10004L
#define WSAEBADF 10009L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
/* On a non-blocking socket this means not yet, not broken: connect reports it while the connection
   is still being made. */
#define WSAEWOULDBLOCK 10035L
#define WSAEINPROGRESS 10036L
#define WSAEALREADY 10037L
#define WSAENOTSOCK 10038L
#define WSAEMSGSIZE 10040L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTUNREACH 10065L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L
#define WSA_INVALID_EVENT ((WSAEVENT)NULL)
#define WSA_WAIT_FAILED WAIT_FAILED
#define WSA_INFINITE INFINITE

SOCKET WSAAPI socket(int af, int type, int protocol);
SOCKET WSAAPI accept(SOCKET s, struct sockaddr *addr, int *addrlen);
int WSAAPI bind(SOCKET s, const struct sockaddr *name, int namelen);
int WSAAPI closesocket(SOCKET s);
int WSAAPI connect(SOCKET s, const struct sockaddr *name, int namelen);
int WSAAPI ioctlsocket(SOCKET s, long cmd, u_long *argp);
int WSAAPI getpeername(SOCKET s, struct sockaddr *name, int *namelen);
int WSAAPI getsockname(SOCKET s, struct sockaddr *name, int *namelen);
int WSAAPI getsockopt(SOCKET s, int level, int optname, char *optval, int *optlen);
int WSAAPI setsockopt(SOCKET s, int level, int optname, const char *optval, int optlen);
u_long WSAAPI htonl(u_long hostlong);
u_short WSAAPI htons(u_short hostshort);
u_long WSAAPI ntohl(u_long netlong);
u_short WSAAPI ntohs(u_short netshort);
unsigned long WSAAPI inet_addr(const char *cp);
char *WSAAPI inet_ntoa(struct in_addr in);
int WSAAPI listen(SOCKET s, int backlog);
/* Zero means that the peer closed its side of a stream in order. Stream data has no message
   borders, so one send may arrive over several recv calls. */
int WSAAPI recv(SOCKET s, char *buf, int len, int flags);
int WSAAPI recvfrom(SOCKET s, char *buf, int len, int flags, struct sockaddr *from, int *fromlen);
/* nfds is ignored on Windows. The sets are overwritten with the ready sockets, so rebuild them
   before each call. A null timeout waits without limit and a zero timeval polls. */
int WSAAPI select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, const struct timeval *timeout);
int WSAAPI send(SOCKET s, const char *buf, int len, int flags);
int WSAAPI sendto(SOCKET s, const char *buf, int len, int flags, const struct sockaddr *to, int tolen);
int WSAAPI shutdown(SOCKET s, int how);
struct hostent *WSAAPI gethostbyaddr(const char *addr, int len, int type);
struct hostent *WSAAPI gethostbyname(const char *name);
int WSAAPI gethostname(char *name, int namelen);
struct servent *WSAAPI getservbyport(int port, const char *proto);
struct servent *WSAAPI getservbyname(const char *name, const char *proto);
struct protoent *WSAAPI getprotobynumber(int number);
struct protoent *WSAAPI getprotobyname(const char *name);
/* Returns the error code itself, since WSAGetLastError cannot be relied on before startup has
   succeeded. */
int WSAAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSAAPI WSACleanup(void);
void WSAAPI WSASetLastError(int iError);
int WSAAPI WSAGetLastError(void);
WSAEVENT WSAAPI WSACreateEvent(void);
BOOL WSAAPI WSACloseEvent(WSAEVENT hEvent);
BOOL WSAAPI WSASetEvent(WSAEVENT hEvent);
BOOL WSAAPI WSAResetEvent(WSAEVENT hEvent);
/* Also puts the socket into non-blocking mode, as WSAAsyncSelect does, and replaces an earlier
   WSAAsyncSelect on it. */
int WSAAPI WSAEventSelect(SOCKET s, WSAEVENT hEventObject, long lNetworkEvents);
DWORD WSAAPI WSAWaitForMultipleEvents(DWORD cEvents, const WSAEVENT *lphEvents, BOOL fWaitAll, DWORD dwTimeout,
                                      BOOL fAlertable);
int WSAAPI WSAAsyncSelect(SOCKET s, HWND hWnd, u_int wMsg, long lEvent);
int WSAAPI WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent, DWORD dwFlags,
                   LPWSAOVERLAPPED lpOverlapped, void *lpCompletionRoutine);
int WSAAPI WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                   LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped, void *lpCompletionRoutine);

#endif
