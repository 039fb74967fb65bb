/* Hashing: keys made with sprintf go into a chained hash table (nodes from
 * malloc), then every key and as many misses are looked up again. */
#include "bench.h"

/* A power of two (2^18), so that h & (BUCKETS - 1) picks a valid bucket. */
#define BUCKETS 262144
#define KEYS 300000

struct node {
    unsigned value;
    struct node *next;
    /* The longest key, such as "k299999_" plus eight hex digits, takes 17 bytes with its NUL. */
    char key[20];
};

static struct node *table[BUCKETS];

static unsigned hash_text(const char *s)
{
    /* 32-bit FNV-1a, relying on unsigned wraparound; the cast below keeps bytes above 127 from
       being sign-extended. */
    unsigned h = 2166136261u;
    while (*s)
        h = (h ^ (unsigned char)*s++) * 16777619u;
    return h;
}

static struct node *find(const char *key, unsigned h)
{
    struct node *n;
    for (n = table[h & (BUCKETS - 1)]; n; n = n->next)
        if (strcmp(n->key, key) == 0)
            return n;
    return NULL;
}

int main(void)
{
    char key[32];
    unsigned sum = 0, found = 0;
    int i, b;
    for (i = 0; i < KEYS; i++) {
        sprintf(key, "k%d_%x", i, (unsigned)i * 2654435761u);
        unsigned h = hash_text(key);
        struct node *n = find(key, h);
        /* Every key contains its own i, so each lookup here misses and each node ends up holding
           exactly i. */
        if (!n) {
            n = (struct node *)malloc(sizeof *n);
            strcpy(n->key, key);
            n->value = 0;
            n->next = table[h & (BUCKETS - 1)];
            table[h & (BUCKETS - 1)] = n;
        }
        n->value += (unsigned)i;
    }
    /* Indexes from KEYS upward were never inserted, so found ends at 300000 of 600000 lookups. */
    for (i = 0; i < 2 * KEYS; i++) {
        sprintf(key, "k%d_%x", i, (unsigned)i * 2654435761u);
        struct node *n = find(key, hash_text(key));
        if (n) {
            found++;
            sum = sum * 3 + n->value;
        }
    }
    for (b = 0; b < BUCKETS; b++)
        while (table[b]) {
            struct node *n = table[b];
            table[b] = n->next;
            free(n);
        }
    printf("hash %u %u\n", found, sum);
    return 0;
}
