#define QVNOH
// Explicit template arguments written in calls: constants with `>=` and `>`
// inside (kept in their argument) and in parentheses, arithmetic, types with
// pointer levels, cv words and multi-word names, bool, char and negative
// values, array and function pointer types, and an overloaded function
// picked by the parameter's type.
extern "C" int printf(const char *, ...);

const int a = 5, b = 2;
template<int N> int value() { return N; }
template<class T, int N> int scaled(T x) { return (int)(x * N); }
template<class T> int size_of() { return (int)sizeof(T); }
template<bool B> int flag() { return B ? 1 : 0; }
template<char C> int letter() { return C; }
template<class T, int N = 4> int times(T x) { return (int)x * N; }
template<class T, class U = T*> int pointer_size() { return (int)sizeof(U) + (int)sizeof(T); }
int g(int x) { return x + 1; }
int g(char c) { return c + 100; }
template<int (*F)(int)> int call(int v) { return F(v); }
template<int (*F)(char)> int call_char(char v) { return F(v); }

int main()
{
    printf("compare %d %d %d %d\n", value<a >= b>(), value<(a > b)>(), value<(a < b)>(), value<a <= b>());
    printf("arith %d %d %d\n", value<a + b * 2>(), value<-3>(), value<sizeof(double) * 2>());
    printf("scaled %d %d\n", scaled<double, 3>(2.5), scaled<char, -2>(4));
    printf("types %d %d %d %d\n", size_of<int*>(), size_of<const char>(), size_of<unsigned long>(),
           size_of<double**>());
    printf("flags %d %d %d %d\n", flag<(1 < 2)>(), flag<false>(), flag<a == 5>(), letter<'a'>());
    printf("functions %d %d %d\n", call<g>(4), call_char<g>('a'), call<&g>(6));
    printf("derived %d %d %d\n", size_of<int[3]>(), size_of<int (*)(char)>(), size_of<char[2][3]>());
    printf("defaults %d %d\n", times<int, 2>(3), pointer_size<char, double>());
    return 0;
}
