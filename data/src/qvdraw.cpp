/* qvdraw.cpp - the image module of the exe maker.
 *
 * Run kept loaded: main receives the address of the object word in argc (a
 * WinMain-style start: in hPrevInstance, the same word) and stores the image
 * object there; the exe maker calls its slot 24 to write the icons of a
 * built executable from picture files. The object is qvpicture.h's, the
 * same as the web module's fourth member.
 */
#include "qvpicture.h"

int main(int argc, char **argv)
{
    if (argc)
        *(void **)argc = qv_draw_object();
    return 0;
}
