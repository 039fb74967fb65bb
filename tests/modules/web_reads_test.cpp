// QV_readfile of "http:" and "https:" names through the web module's
// read_Webfile and free_memWeb, against an HTTP server of the test on
// 127.0.0.1: bodies with and without a stated length, a 404, a missing
// host, a body longer than the limit and one that ends short of its length;
// a script page whose start name is a web name.
#include <winsock2.h>
#include "module_fixture.h"
#include <string.h>
#include <string>
#include "runtime/web_module.h"

namespace {

struct Reply {
    const char *path;
    std::string head;  // status line and headers, without the blank line
    std::string body;
};

// Serves the replies on 127.0.0.1 (a port of the system's choice), one
// request per connection, HTTP/1.0; an unknown path gets a 404.
class LocalServer {
public:
    std::vector<Reply> replies;
    int port = 0;

    bool start()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return false;
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof at;
        if (listener == INVALID_SOCKET || bind(listener, (sockaddr *)&at, sizeof at) != 0 ||
            listen(listener, 8) != 0 || getsockname(listener, (sockaddr *)&at, &len) != 0)
            return false;
        port = ntohs(at.sin_port);
        thread = CreateThread(NULL, 0, serve, this, 0, NULL);
        return thread != NULL;
    }
    void stop()
    {
        if (listener != INVALID_SOCKET)
            closesocket(listener);
        listener = INVALID_SOCKET;
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
            thread = NULL;
        }
        WSACleanup();
    }
    std::string url(const char *scheme, const char *path) const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    SOCKET listener = INVALID_SOCKET;
    HANDLE thread = NULL;

    static DWORD WINAPI serve(void *p)
    {
        LocalServer *self = (LocalServer *)p;
        for (;;) {
            SOCKET c = accept(self->listener, NULL, NULL);
            if (c == INVALID_SOCKET)
                return 0;
            self->answer(c);
            closesocket(c);
        }
    }
    void answer(SOCKET c)
    {
        std::string request;
        char buf[2048];
        // Anything but a GET (a TLS hello) is answered at once.
        while (request.find("\r\n\r\n") == std::string::npos &&
               request.compare(0, 4, std::string("GET ", request.size() < 4 ? request.size() : 4)) == 0) {
            int n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, (size_t)n);
        }
        std::string out = "HTTP/1.0 404 Not Found\r\nContent-Length: 8\r\n\r\nnot here";
        for (const Reply &r : replies)
            if (request.compare(0, 5 + strlen(r.path), std::string("GET ") + r.path + " ") == 0)
                out = r.head + "\r\n\r\n" + r.body;
        send(c, out.data(), (int)out.size(), 0);
        shutdown(c, SD_SEND);
    }
};

class WebReads : public ModuleTest {
protected:
    LocalServer server;
    void TearDown() override
    {
        server.stop();
        web_module_release();
        ModuleTest::TearDown();
    }
};

std::string pattern(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += (char)('a' + i * 7 % 26);
    return s;
}

TEST_F(WebReads, QvReadfileFetchesWebNames)
{
    ASSERT_TRUE(load_function_table());
    std::string big = pattern(200000);
    server.replies = {
        {"/x", "HTTP/1.0 200 OK\r\nContent-Length: 5", "hello"},
        // No stated length: read until the server closes, over many steps.
        {"/big", "HTTP/1.0 200 OK", big},
        {"/empty", "HTTP/1.0 200 OK\r\nContent-Length: 0", ""},
        // Stated beyond the 64 MiB limit: refused before anything is read.
        {"/huge", "HTTP/1.0 200 OK\r\nContent-Length: 100000000", "abc"},
        // Ends short of its stated length.
        {"/short", "HTTP/1.0 200 OK\r\nContent-Length: 100", "only ten.."},
        {"/gone", "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 4", "oops"},
    };
    ASSERT_TRUE(server.start());
    struct Case {
        std::string name;
        int result;
        std::string body;
    } cases[] = {
        {server.url("http", "/x"), 5, "hello"},
        {server.url("HTTP", "/x"), 5, "hello"},
        {server.url("http", "/big"), (int)big.size(), big},
        {server.url("http", "/empty"), -1, ""},
        {server.url("http", "/huge"), -1, ""},
        {server.url("http", "/short"), -1, ""},
        {server.url("http", "/gone"), -1, ""},
        {server.url("http", "/missing"), -1, ""},
        // The server speaks no TLS: no body without a checked secure channel.
        {server.url("https", "/x"), -1, ""},
        {"http://qv-missing-host.invalid/x", -1, ""},
    };
    for (const Case &c : cases) {
        char *buf = (char *)1;
        int len = QV_readfile(c.name.c_str(), &buf);
        EXPECT_EQ(len, c.result) << c.name;
        if (len > 0) {
            ASSERT_NE(buf, nullptr) << c.name;
            EXPECT_TRUE(std::string(buf, (size_t)len) == c.body) << c.name;
            free(buf);
        } else {
            EXPECT_EQ(buf, nullptr) << c.name;
        }
    }
    // A web name is not measured.
    EXPECT_EQ(QV_readfile(server.url("http", "/x").c_str(), NULL), -1);
}

// The start name of a script page may be a web name.
TEST_F(WebReads, ScriptPageFromAWebName)
{
    ASSERT_TRUE(load_function_table());
    server.replies = {{"/start.js", "HTTP/1.0 200 OK", "var fetched = 6 * 7;"}};
    ASSERT_TRUE(server.start());
    void *page = QV_htmlLoad(server.url("http", "/start.js").c_str(), NULL, NULL, NULL, NULL, NULL, 0, HTML_EXE);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QV_jsRun(page, L"fetched", 7, NULL, NULL), 42);
    // The page's engine serves only the thread that loaded it.
    struct Other {
        void *page;
        long long result;
        static DWORD WINAPI run(void *p)
        {
            Other *o = (Other *)p;
            o->result = QV_jsRun(o->page, L"fetched", 7, NULL, NULL);
            return 0;
        }
    } other = {page, 0};
    HANDLE thread = CreateThread(NULL, 0, Other::run, &other, 0, NULL);
    ASSERT_NE(thread, (HANDLE)NULL);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(other.result, -1);
    EXPECT_EQ(QV_htmlFree(page), 0);
    page = QV_htmlLoad(server.url("http", "/none.js").c_str(), NULL, NULL, NULL, NULL, NULL, 0, HTML_EXE);
    EXPECT_EQ(QV_htmlFree(page), 1);
    std::string err = read_whole_file(folder + "j.err");
    EXPECT_NE(err.find("/none.js: cannot open the script"), std::string::npos) << err;
}

// The module's own slots: a local name is read as a file; a failed fetch
// gives 0 and no buffer.
TEST_F(WebReads, ReadSlotReadsLocalNamesAndFailsCleanly)
{
    ASSERT_TRUE(load_function_table());
    qvwebCLASS *web = QV_web();
    ASSERT_NE(web, nullptr);
    std::string local = folder + "local.txt";
    write_whole_file(local, "local bytes");
    char *buf = NULL;
    ASSERT_EQ(qvweb_read_file(web, local.c_str(), &buf), 11);
    EXPECT_EQ(std::string(buf, 11), "local bytes");
    qvweb_free_mem(web, buf);
    buf = (char *)1;
    EXPECT_EQ(qvweb_read_file(web, (folder + "none.txt").c_str(), &buf), 0);
    EXPECT_EQ(buf, nullptr);
    buf = (char *)1;
    EXPECT_EQ(qvweb_read_file(web, "http://qv-missing-host.invalid/", &buf), 0);
    EXPECT_EQ(buf, nullptr);
    qvweb_free_mem(web, NULL);
}

}  // namespace
