/* decl_private.h - helpers shared by the files of the declaration path and
 * the initialisers (not part of their interface).
 *
 * Token helpers walk pre-code the way QV_compile_sget_nextchar does: layout
 * is passed (line breaks counted), marks are applied, and a position always
 * stands on the kind byte of a token or on a punctuation byte. A peek puts
 * lineNo back; a skip leaves it at the new position.
 */
#pragma once

#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/driver/preprocessor.h"

/* Location numbers of the reports of these files ("--%d"). */
enum {
    DLOC_SKIP_SEMICOLON = 41,
    DLOC_MISSING_SEMICOLON = 1901,
    DLOC_NO_MEMORY = 5101
};

/* ------------------------------------------------------------------------
 * Tokens (decl_tokens.cpp)
 */
/* Inline: they run for every token the declaration path looks at. */
/* Position of the next significant token from pos (its byte in *c; 0 at the
 * end), advancing lineNo over what it passes. */
static inline int decl_next_token(QVPP *edt, unsigned char *tokens, int pos, int end,
                                  unsigned char *c)
{
    unsigned char uu = 0;
    if (pos < 0)
        pos = 0;
    int p = sget_nextchar_fast(edt, tokens, pos, end, &uu);
    if (p >= end) {
        *c = 0;
        return end;
    }
    *c = uu;
    return p;
}

/* The same with lineNo unchanged. */
static inline int decl_peek_token(QVPP *edt, unsigned char *tokens, int pos, int end,
                                  unsigned char *c)
{
    int line = edt->lineNo;
    int file = edt->qv_headCurrentNo;
    int p = decl_next_token(edt, tokens, pos, end, c);
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return p;
}

/* Bytes of the token at pos (1 for punctuation), never past end. */
static inline int decl_token_length(const unsigned char *tokens, int pos, int end)
{
    if (pos >= end)
        return 0;
    int n = precode_token_size(tokens + pos);
    if (n < 1)
        n = 1;
    if (n > end - pos)
        n = end - pos;
    return n;
}
/* Identifier id of the name token at pos (keyword id or hash position), or
 * QV_KEYW_noName when it is not a name. */
int decl_token_name_id(QVPP *edt, const unsigned char *tokens, int pos, int end);
/* A pointer to a derived class stored into a static pointer to its base
 * class: the base's address (a virtual base of a named object at its fixed
 * offset), before the address is folded; V takes the base class. */
void adjust_static_base_pointer(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, const QV_VAR_ATTR *T, int *frame);
/* 1 when the punctuation a b (b 0: one byte) stands at pos. */
int decl_token_is(const unsigned char *tokens, int pos, int end, int a, int b);
/* Steps over one balanced group whose opening byte is at pos; returns the
 * position after its closing byte (end when it does not close). */
int decl_skip_balanced_group(QVPP *edt, unsigned char *tokens, int pos, int end);
/* Error recovery: skips to the `;` that ends the statement at nesting level
 * 0 (consumed) or stops before a `}` that closes an enclosing group. */
int decl_skip_to_statement_end(QVPP *edt, unsigned char *tokens, int pos, int end);
/* Error recovery: skips the rest of a function declaration from pos (its
 * parameters, qualifiers, initializers): up to and including its body, or
 * its `;`. */
int decl_skip_function_rest(QVPP *edt, unsigned char *tokens, int pos, int end);
/* The result type of a conversion function (the tokens after `operator`
 * from p) applied to the statement's specifiers: the position of its `(`,
 * or -1 for another form (*notType: the id of a name that is no type, -1
 * when a template-id in it was refused and reported). */
int decl_read_conversion_type(QVPP *edt, STATEMENT_STATE *st, int p, int *notType);
/* A class or alias template followed by its argument list at p: the
 * instance's record (made or found), *pos behind the list; 0 when no `<`
 * follows or no instance can be made (the list is passed then too), -1
 * when the instance could not be made (reported). */
int decl_template_instance_at(QVPP *edt, STATEMENT_STATE *st, int rec, int p, int *pos);
/* `C::*` (or `N::C::*`) from st->tokenPos after the declaration's type:
 * the declarator that follows is a pointer to a member of C. 1 when read
 * (*st->pos behind the `*`). */
int decl_member_pointer_prefix(QVPP *edt, STATEMENT_STATE *st);
/* Items at depth 1 of the braced list whose `{` is at pos (an upper bound
 * of the elements a top-level array dimension can take). */
int decl_count_list_items(QVPP *edt, unsigned char *tokens, int pos, int end);
/* Byte count of the string literal token at pos (narrow or wide), its
 * terminator included; -1 when it is not one. */
int decl_string_token_bytes(QVPP *edt, const unsigned char *tokens, int pos, int end);

/* ------------------------------------------------------------------------
 * Layout (decl_layout.cpp)
 */
void decl_close_bitfield_unit(STATEMENT_STATE *st);
/* Places a bit-field of width bits of a type of typeSize bytes and natural
 * alignment typeAlign; its bit position in *bitPos. Returns the offset of
 * its unit. */
int decl_place_bitfield(QVPP *edt, STATEMENT_STATE *st, int typeSize, int typeAlign, int width,
                   int *bitPos);
/* An object of static storage at qv_vapstatic (aligned, raised by
 * alignVal); its static position. */
int decl_place_static_object(QVPP *edt, int size, int align);

/* ------------------------------------------------------------------------
 * Initialiser services (init_services.cpp)
 */
/* Stores the value (code from valueStart ending with it, then the target's
 * address from addrPos to storePos) into target: the implicit conversion
 * check emits the store; a class value that does not convert goes to the
 * user conversions, and whatever cannot be stored is reported once
 * (C2440). */
void decl_store_initial_value(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *target,
                         QV_VAR_ATTR *value, int kind, int addrPos, int storePos, int valueStart,
                         int targetVar);
/* Places the flag of the guard emitted from guardStart to guardEnd by
 * emit_once_guard and patches it; takes the guard back when nothing
 * followed it. The flag's position, or -1 when the guard went. */
int decl_finish_once_guard(QVPP *edt, QV_BUFFER *code, int guardStart, int guardEnd, int record,
                      int parent);
/* 1 when the constant in value is all zero bits (so -0.0 is not zero). */
int decl_constant_is_zero(const QV_VAR_ATTR *value);
/* 1 when value (a constant of its kind) may be written into static data
 * of size bytes: not an address constant of a local, or a small one. */
int decl_constant_fits_static(const QV_VAR_ATTR *value, int size);
/* 1 when the attribute is a class value (class kind, no pointer level, or
 * a one-level reference). */
int decl_is_class_value(const QV_VAR_ATTR *attr);

/* ------------------------------------------------------------------------
 * Declaration path (decl_entry.cpp, decl_heads.cpp, decl_namespace.cpp)
 */
/* namespace, using and extern with a linkage string. */
int decl_compile_namespace_keyword(QVPP *edt, STATEMENT_STATE *st, int keyword);
/* template, class heads, declspec, operator. */
int decl_compile_head_keyword(QVPP *edt, STATEMENT_STATE *st, int keyword);
/* A class, struct, union or enum head at *st->pos (after the keyword);
 * typeWord -1 with the template record after a template declaration. */
int decl_compile_class_head(QVPP *edt, STATEMENT_STATE *st, int keyword, int typeWord,
                       int templateRecord);
/* The default entry: declarations, declarators and expression statements;
 * specialName (with DSPEC_HI_SPECIAL_ID in the specifier word) names the
 * declarator of an operator read by the caller, else 0. */
int decl_compile_default_entry(QVPP *edt, STATEMENT_STATE *st, int specialName);
/* The statement from its start is an expression statement. */
int decl_expression_statement(QVPP *edt, STATEMENT_STATE *st);
/* `decltype(expression)` at st->tokenPos taken as the type specifier
 * (decl_decltype.cpp); with a type given already, the default entry. */
int decl_compile_decltype_specifier(QVPP *edt, STATEMENT_STATE *st);
/* Declares nameId as a typedef of the type in attr (using T = type). */
int decl_declare_typedef_from_attr(QVPP *edt, STATEMENT_STATE *st, int nameId, QV_VAR_ATTR *attr);
/* The name qualified with the current namespace path (nameId itself at
 * file scope outside namespaces); 0 when it cannot be hashed. */
int decl_namespace_path_name(QVPP *edt, int nameId);
/* The last name of a name vector (the id itself for a plain name). */
int decl_vector_last_component(QVPP *edt, int id);
