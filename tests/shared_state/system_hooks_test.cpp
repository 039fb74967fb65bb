// QV_system registrations and the hook procedures' forwarding rules. The
// shared section is shared by every process of this program, so these tests
// run serially and leave the section cleared.
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>
#include "qvapi.h"
#include "support/shared_section.h"
#include "support/system_hooks.h"

namespace {

// Registers a message-only window through QV_system, calls the hook procedures directly and looks
// at what the window procedure received. QV_system stores the windows and the state word in the
// shared section, and the hooks read them there to decide whether to forward. The fixture clears
// all three values before and after each test, since they would otherwise carry over. The window's
// answer to a key travels back through key_answer and becomes the keyboard hook's result.
struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Message> received;
LRESULT key_answer;

LRESULT CALLBACK record_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN || msg == QV_WM_MOUSE_POS) {
        received.push_back({msg, wParam, lParam});
        return msg == WM_KEYDOWN ? key_answer : 0;
    }
    // Other messages, including those sent during creation, need the default handling, or
    // CreateWindowExA would fail.
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND make_window()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = record_proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "qv_hook_test";
    // The class stays registered for the life of the process, so a repeat call fails. The result
    // is ignored because the existing class serves as well.
    RegisterClassA(&wc);
    return CreateWindowExA(0, "qv_hook_test", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
}

struct SharedState : testing::Test {
    HWND wnd = NULL;
    void SetUp() override
    {
        clear();
        received.clear();
        key_answer = 0;
        wnd = make_window();
        ASSERT_NE(wnd, (HWND)NULL);
    }
    void TearDown() override
    {
        // Cleared first, so the shared section does not keep the handle of a destroyed window.
        clear();
        DestroyWindow(wnd);
    }
    static void clear()
    {
        QV_system(QVSYS_key_wnd, 0, 0);
        QV_system(QVSYS_qvexe_wnd, 0, 1);
        QV_system(QVSYS_qvexe_state, 0, 1);
    }
};

TEST_F(SharedState, KeyWindowInstallsTheHookOnce)
{
    SHARDATA *shared = shared_data();
    EXPECT_EQ(QV_system(QVSYS_key_wnd, (int)(LONG_PTR)wnd, 0), 0);
    LONG hook = shared->keyHook;
    EXPECT_NE(hook, 0);
    EXPECT_EQ(QV_system(QVSYS_key_wnd, (int)(LONG_PTR)wnd, 0), (int)(LONG_PTR)wnd);
    // Each call returns the previous window. 1234 is stored without a check that it is a window,
    // and replacing one nonzero value by another keeps the installed hook; only 0 removes it.
    EXPECT_EQ(QV_system(QVSYS_key_wnd, 1234, 0), (int)(LONG_PTR)wnd);
    EXPECT_EQ(shared->keyHook, hook);
    EXPECT_EQ(QV_system(QVSYS_key_wnd, 0, 0), 1234);
    EXPECT_EQ(shared->keyHook, 0);
    EXPECT_EQ(shared->keyWnd, 0);
}

TEST_F(SharedState, MainWindowQueryOnlyReads)
{
    SHARDATA *shared = shared_data();
    // The last argument selects the action: 1 stores the value, 0 only reads and ignores the value
    // passed.
    EXPECT_EQ(QV_system(QVSYS_qvexe_wnd, (int)(LONG_PTR)wnd, 1), 0);
    LONG hook = shared->mouseHook;
    EXPECT_NE(hook, 0);
    QV_system(QVSYS_qvexe_state, 1, 1);
    EXPECT_EQ(QV_system(QVSYS_qvexe_wnd, 0, 0), (int)(LONG_PTR)wnd);
    EXPECT_EQ(shared->mainWnd, (LONG)(LONG_PTR)wnd);
    EXPECT_EQ(shared->mouseHook, hook);
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 1);
    // Removing the main window removes the hook and clears the state word.
    EXPECT_EQ(QV_system(QVSYS_qvexe_wnd, 0, 1), 0);
    EXPECT_EQ(shared->mouseHook, 0);
    EXPECT_EQ(QV_system(QVSYS_qvexe_wnd, 0, 0), 0);
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 0);
}

TEST_F(SharedState, StateWordAndOtherKinds)
{
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 2, 1), 0);
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 2);
    EXPECT_EQ(shared_data()->state, 2);
    // Unknown kinds answer 0 and leave the state word at 2, even with the set flag.
    EXPECT_EQ(QV_system(3, 5, 1), 0);
    EXPECT_EQ(QV_system(-1, 5, 1), 0);
    EXPECT_EQ(QV_system(QVSYS_qvexe_state, 0, 0), 2);
}

TEST_F(SharedState, MousePositionsFollowTheStateWord)
{
    QV_system(QVSYS_qvexe_wnd, (int)(LONG_PTR)wnd, 1);
    MOUSEHOOKSTRUCT mouse = {};
    mouse.pt.x = 300;
    mouse.pt.y = 200;
    mouse.hwnd = (HWND)0x1234;
    struct Case {
        int state;
        bool forwarded;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    // Only state 1 forwards; 2, the value left after a memory report, blocks just as 0 does.
    for (const Case &c : cases) {
        received.clear();
        QV_system(QVSYS_qvexe_state, c.state, 1);
        qv_mouse_hook(HC_ACTION, WM_MOUSEMOVE, (LPARAM)&mouse);
        // No message loop runs here, so the message must reach the window before the hook returns.
        ASSERT_EQ(received.size(), c.forwarded ? 1u : 0u) << c.state;
        if (c.forwarded) {
            EXPECT_EQ(received[0].msg, 3026u);
            // The position is packed with y in the high word and x in the low: 200 * 65536 + 300 =
            // 13107500. The window under the mouse goes in lParam.
            EXPECT_EQ(received[0].wParam, (WPARAM)((200 << 16) + 300));
            EXPECT_EQ(received[0].lParam, (LPARAM)0x1234);
        }
    }
    // A negative hook code is only passed on.
    received.clear();
    // State 1 would forward, so the empty list is due to the negative code alone.
    QV_system(QVSYS_qvexe_state, 1, 1);
    qv_mouse_hook(-1, WM_MOUSEMOVE, (LPARAM)&mouse);
    EXPECT_TRUE(received.empty());
}

TEST_F(SharedState, KeyWindowAnswerDecidesWhetherTheKeyIsSwallowed)
{
    // Without a key window nothing is sent.
    EXPECT_EQ(qv_keyboard_hook(HC_ACTION, 'A', 1), 0);
    EXPECT_TRUE(received.empty());

    QV_system(QVSYS_key_wnd, (int)(LONG_PTR)wnd, 0);
    key_answer = 0;
    EXPECT_EQ(qv_keyboard_hook(HC_ACTION, 'A', 0x1E0001), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, (UINT)WM_KEYDOWN);
    EXPECT_EQ(received[0].wParam, (WPARAM)'A');
    EXPECT_EQ(received[0].lParam, (LPARAM)0x1E0001);
    key_answer = 1;
    // A nonzero answer from the window makes the hook return 1, which swallows the key.
    EXPECT_EQ(qv_keyboard_hook(HC_ACTION, 'B', 0), 1);
    EXPECT_EQ(received.size(), 2u);
    // key_answer is still 1, yet a negative code returns 0 and the window is not asked.
    EXPECT_EQ(qv_keyboard_hook(-1, 'C', 0), 0);
    EXPECT_EQ(received.size(), 2u);
}

}  // namespace
