/* ws2tcpip.h - the protocol-independent name lookup of ws2_32
 * (getaddrinfo and its kin) and the address text conversions. */
#ifndef _WS2TCPIP_H
#define _WS2TCPIP_H

#include <winsock2.h>

#define AI_PASSIVE 0x00000001
#define AI_CANONNAME 0x00000002
#define AI_NUMERICHOST 0x00000004
#define NI_NUMERICHOST 0x02
#define NI_NUMERICSERV 0x08
#define INET_ADDRSTRLEN 22
#define INET6_ADDRSTRLEN 65

typedef struct addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char *ai_canonname;
    struct sockaddr *ai_addr;
    struct addrinfo *ai_next;
} ADDRINFOA, *PADDRINFOA;
typedef ADDRINFOA ADDRINFO, *LPADDRINFO;

int WSAAPI getaddrinfo(const char *pNodeName, const char *pServiceName, const ADDRINFOA *pHints,
                       PADDRINFOA *ppResult);
void WSAAPI freeaddrinfo(PADDRINFOA pAddrInfo);
int WSAAPI getnameinfo(const SOCKADDR *pSockaddr, int SockaddrLength, char *pNodeBuffer, DWORD NodeBufferSize,
                       char *pServiceBuffer, DWORD ServiceBufferSize, int Flags);
int WSAAPI inet_pton(int Family, const char *pszAddrString, void *pAddrBuf);
const char *WSAAPI inet_ntop(int Family, const void *pAddr, char *pStringBuf, size_t StringBufSize);

#endif
