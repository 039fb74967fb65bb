/* qvweb.cpp - a web module whose page object only records script builds.
 *
 * htmlLoad appends the file, the state, the page type and the debug value
 * to "web.log" in the install folder; htmlFree answers the number of '!'
 * in that file as its count of script errors. Every other slot does
 * nothing.
 */
#include <stdio.h>
#include <string.h>

#define WEB_SLOTS   127
#define DRAW_SLOTS  25

typedef struct web_object {
    void **vtable;
    void *html;
    void *member2;
    void *member3;
    void *draw;
    void *member5;
    void *member6;
    void *jit;
} web_object;

typedef struct member_object {
    void **vtable;
} member_object;

static void *web_slots[WEB_SLOTS];
static void *html_slots[2];
static void *draw_slots[DRAW_SLOTS];
static void *jit_slots[1];
static member_object html_object;
static member_object draw_object;
static member_object jit_object;
static web_object web;
static char page_file[300];

static int stdcall no_task(void *self)
{
    return 0;
}

static void *stdcall html_load(void *self, const char *file, const char *post, void *hwnd, void *hookPage,
                               void *hookData, void *object, int state, int pageType, int debug, void *para)
{
    char log[300];
    FILE *fp;
    strcpy(page_file, file);
    strcpy(log, QV_path());
    strcat(log, "web.log");
    fp = fopen(log, "ab");
    if (fp) {
        fprintf(fp, "load %s state %d type %d debug %d\n", file, state, pageType, debug);
        fclose(fp);
    }
    return page_file;
}

static int stdcall html_free(void *self, void *page)
{
    char *text = 0;
    int n = QV_readfile((const char *)page, &text);
    int i;
    int count = 0;
    for (i = 0; i < n; i++)
        if (text[i] == '!')
            count++;
    if (text)
        free(text);
    return count;
}

int main(int argc, char **argv)
{
    int i;
    for (i = 0; i < WEB_SLOTS; i++)
        web_slots[i] = (void *)no_task;
    for (i = 0; i < DRAW_SLOTS; i++)
        draw_slots[i] = (void *)no_task;
    html_slots[0] = (void *)html_load;
    html_slots[1] = (void *)html_free;
    jit_slots[0] = (void *)no_task;
    html_object.vtable = html_slots;
    draw_object.vtable = draw_slots;
    jit_object.vtable = jit_slots;
    web.vtable = web_slots;
    web.html = &html_object;
    web.draw = &draw_object;
    web.jit = &jit_object;
    if (argc)
        *(void **)argc = &web;
    return 0;
}
