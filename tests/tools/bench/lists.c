/* Linked lists: many small nodes from malloc, built, reversed, merge-sorted
 * and freed, round after round. */
#include "bench.h"

struct cell {
    int value;
    struct cell *next;
};

static unsigned seed = 12345;

static int next_random(void)
{
    seed = seed * 1103515245u + 12345u;
    /* The low bits of such a generator repeat after short periods, so eight are dropped; the
       result lies in 0..1048575. */
    return (int)((seed >> 8) & 0xFFFFF);
}

static struct cell *reverse(struct cell *list)
{
    struct cell *done = NULL;
    while (list) {
        struct cell *next = list->next;
        list->next = done;
        done = list;
        list = next;
    }
    return done;
}

static struct cell *merge_sort(struct cell *list)
{
    struct cell *slow, *fast, *second, head, *tail;
    if (!list || !list->next)
        return list;
    slow = list;
    /* Starting one cell ahead splits two cells into one and one. Starting at list would leave the
       second half empty and the first unchanged, and the recursion would not end. */
    fast = list->next;
    while (fast && fast->next) {
        slow = slow->next;
        fast = fast->next->next;
    }
    second = slow->next;
    slow->next = NULL;
    list = merge_sort(list);
    second = merge_sort(second);
    /* The local head is a dummy cell, so the first append needs no special case; its value is
       never read. */
    tail = &head;
    while (list && second) {
        /* On a tie the cell from the first half goes first, which keeps the sort stable. */
        if (list->value <= second->value) {
            tail->next = list;
            list = list->next;
        } else {
            tail->next = second;
            second = second->next;
        }
        tail = tail->next;
    }
    tail->next = list ? list : second;
    return head.next;
}

int main(void)
{
    unsigned sum = 0;
    int round, i;
    for (round = 0; round < 40; round++) {
        struct cell *list = NULL, *c;
        int count = 20000 + round * 1000;
        for (i = 0; i < count; i++) {
            c = (struct cell *)malloc(sizeof *c);
            c->value = next_random();
            c->next = list;
            list = c;
        }
        /* Cells were pushed at the front, so reversing restores the order of drawing and the first
           value is the round's first random number. */
        list = reverse(list);
        sum = sum * 5 + (unsigned)list->value;
        list = merge_sort(list);
        /* The weight i & 7 makes the sum depend on the sorted order. */
        for (c = list, i = 0; c; c = c->next, i++)
            sum += (unsigned)c->value * (unsigned)(i & 7);
        while (list) {
            c = list->next;
            free(list);
            list = c;
        }
    }
    printf("lists %u\n", sum);
    return 0;
}
