#define QVNOH
// A program that replaces the global allocation and release functions:
// every new and delete of the program goes through them, arrays of a class
// with a destructor with their count word, and a null pointer is handed to
// the release function too; their addresses are those functions.
extern "C" int printf(const char *, ...);
extern "C" void *malloc(unsigned int);
extern "C" void free(void *);
static int live, total;
void *operator new(unsigned int n) { live++; total += n; return malloc(n); }
void operator delete(void *p) { if (p) live--; free(p); }
void *operator new[](unsigned int n) { live++; total += n; return malloc(n); }
void operator delete[](void *p) { if (p) live--; free(p); }
struct T { int a; ~T() { printf("~T\n"); } };
int main() {
  int *i = new int(3);
  T *t = new T[2];
  double *d = new double[4];
  printf("%d %d\n", live, total);
  delete i; delete[] t; delete[] d;
  int *none = 0; delete none;
  printf("%d %d\n", live, total);
  /* Their addresses are the program's functions. */
  void *(*pn)(unsigned int) = &operator new;
  void (*pd)(void *) = ::operator delete;
  pd(pn(5));
  printf("through addresses %d %d\n", live, total);
  return 0;
}
