/* Matrix multiply in double: the x87 inner product over two-dimensional
 * arrays, indexed loads in a triple loop. */
#include "bench.h"

#define N 200
static double a[N][N], b[N][N], c[N][N];

static void multiply(void)
{
    int i, j, k;
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++) {
            double s = 0.0;
            for (k = 0; k < N; k++)
                s += a[i][k] * b[k][j];
            c[i][j] = s;
        }
}

int main(void)
{
    int i, j, round;
    double trace = 0.0;
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++) {
            a[i][j] = (double)((i * 7 + j * 3) % 17) / 8.0 - 1.0;
            b[i][j] = (double)((i * 5 + j * 11) % 13) / 4.0 - 1.5;
        }
    for (round = 0; round < 20; round++) {
        multiply();
        for (i = 0; i < N; i++)
            trace += c[i][i];
        a[round][round] += 0.5;
    }
    printf("matmul %.6f %.6f\n", trace, c[N - 1][3]);
    return 0;
}
