// The fuzz tool's random source and its mutations of C text: byte flips,
// deleted and duplicated tokens and spans, truncation, unbalanced brackets,
// deep nesting, keywords in odd places, swapped tokens, odd numbers. In C++
// text the odd words include the class, operator and cast words, and two
// more mutations nest template instances deeply (template-ids inside
// template-ids, and templates that instantiate themselves without end); C
// text keeps the C words, so its mutants stay what they were.
#pragma once
#include <ctype.h>
#include <string>

namespace fuzz {

// xorshift64, seeded so that nearby seeds give unrelated streams.
struct Rng {
    unsigned long long s;
    explicit Rng(unsigned long long seed) : s(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
    unsigned next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (unsigned)(s >> 11);
    }
    int below(int n) { return n > 0 ? (int)(next() % (unsigned)n) : 0; }
};

// A position at the start of a token-like run, so that deletions and
// duplications cut whole words and operators more often than not.
inline int token_start(const std::string &s, Rng &r)
{
    int p = r.below((int)s.size());
    while (p > 0 && (isalnum((unsigned char)s[p - 1]) || s[p - 1] == '_'))
        p--;
    return p;
}

inline int token_length(const std::string &s, int p)
{
    int q = p;
    while (q < (int)s.size() && (isalnum((unsigned char)s[q]) || s[q] == '_'))
        q++;
    return q > p ? q - p : 1;
}

inline void mutate_once(std::string &s, Rng &r, bool cpp = false)
{
    static const char punct[] = "{}()[];,.*&+-/%<>=!?:~^|\"'#\\ \n0123456789";
    static const char *const words[] = { "int", "struct", "union", "enum", "typedef", "static",
                                         "extern", "return", "if", "else", "for", "while", "do",
                                         "switch", "case", "default", "break", "goto", "sizeof",
                                         "const", "void", "char", "double", "unsigned", "long",
                                         "class", "virtual", "operator", "public:", "private:",
                                         "protected:", "new", "delete", "this", "::", "~",
                                         "explicit", "friend", "namespace", "using", "override",
                                         "template", "typename", "auto", "mutable", "final",
                                         "static_cast<int>", "dynamic_cast<", "typeid",
                                         "decltype", "[&]", "[=]", "&&", "= 0", "= delete",
                                         "= default", "...", "operator()", "noexcept", "inline" };
    const int cWords = 25, allWords = (int)(sizeof words / sizeof words[0]);
    if (s.empty()) {
        s = "int";
        return;
    }
    int n = (int)s.size();
    switch (r.below(cpp ? 12 : 10)) {
    case 0: {   // flip one byte
        s[(size_t)r.below(n)] = (char)(r.below(4) == 0 ? r.below(256) : punct[r.below((int)sizeof punct - 1)]);
        break;
    }
    case 1: {   // delete a token
        int p = token_start(s, r);
        s.erase((size_t)p, (size_t)token_length(s, p));
        break;
    }
    case 2: {   // delete a span
        int p = r.below(n), len = 1 + r.below(40);
        s.erase((size_t)p, (size_t)len);
        break;
    }
    case 3: {   // duplicate a token or a span
        int p = token_start(s, r);
        int len = r.below(2) ? token_length(s, p) : 1 + r.below(60);
        std::string piece = s.substr((size_t)p, (size_t)len);
        s.insert((size_t)token_start(s, r), piece);
        break;
    }
    case 4:     // truncate
        s.resize((size_t)r.below(n));
        break;
    case 5: {   // an unbalanced bracket
        static const char brackets[] = "{}()[]";
        s.insert((size_t)r.below(n), 1, brackets[r.below(6)]);
        break;
    }
    case 6: {   // deep nesting of one bracket kind
        static const char *const opens[] = { "(", "{", "[", "((", "*", "-", "!" };
        std::string open = opens[r.below(7)];
        int depth = 50 + r.below(r.below(2) ? 300 : 20000);
        std::string run;
        for (int i = 0; i < depth; i++)
            run += open;
        s.insert((size_t)token_start(s, r), run);
        break;
    }
    case 7: {   // a keyword in a random place
        s.insert((size_t)token_start(s, r), std::string(" ") + words[r.below(cpp ? allWords : cWords)] + " ");
        break;
    }
    case 8: {   // swap two tokens
        int a = token_start(s, r), b = token_start(s, r);
        if (a > b) {
            int t = a; a = b; b = t;
        }
        int la = token_length(s, a), lb = token_length(s, b);
        if (a + la <= b) {
            std::string ta = s.substr((size_t)a, (size_t)la), tb = s.substr((size_t)b, (size_t)lb);
            s.replace((size_t)b, (size_t)lb, ta);
            s.replace((size_t)a, (size_t)la, tb);
        }
        break;
    }
    case 10: {  // template-ids nested inside template-ids
        static const char *const heads[] = { "template<class T> struct qv_nest { T v; };\n",
                                             "template<class T, int N = 1> struct qv_nest { T v[N]; };\n",
                                             "template<class... T> struct qv_nest { };\n" };
        int depth = 10 + r.below(r.below(2) ? 200 : 3000);
        std::string type;
        for (int i = 0; i < depth; i++)
            type += "qv_nest<";
        type += "int";
        for (int i = 0; i < depth; i++)
            type += r.below(8) ? ">" : ", 2>";
        s.insert(0, heads[r.below(3)]);
        s.insert((size_t)token_start(s, r), " " + type + " qv_nested; ");
        break;
    }
    case 11: {  // a template that instantiates itself without end
        static const char *const loops[] = {
            "template<int N> struct qv_rec { enum { v = qv_rec<N + 1>::v }; };\nint qv_rec_use = qv_rec<0>::v;\n",
            "template<class T> struct qv_rec { qv_rec<T *> next; };\nqv_rec<int> qv_rec_use;\n",
            "template<int N> int qv_rec() { return qv_rec<N + 1>(); }\nint qv_rec_use = qv_rec<0>();\n",
            "template<class T> struct qv_rec : qv_rec<T[2]> { };\nqv_rec<char> qv_rec_use;\n",
            "template<class... T> struct qv_rec { qv_rec<T..., T...> more; };\nqv_rec<int> qv_rec_use;\n" };
        s.insert((size_t)token_start(s, r), std::string("\n") + loops[r.below(5)]);
        break;
    }
    default: {  // a large or odd number
        static const char *const numbers[] = { "2147483648", "0x7FFFFFFF", "-2147483648",
                                               "18446744073709551615", "1e400", "0.", "1e-400",
                                               "0xFFFFFFFFFFFFFFFFFF", "077777777777777777777",
                                               "'\\0'", "\"\\x\"", "1.5e", "0x" };
        int p = token_start(s, r);
        s.replace((size_t)p, (size_t)token_length(s, p), numbers[r.below(13)]);
        break;
    }
    }
}

}  // namespace fuzz
