/* declarations.h - the declaration half of the statement loop: namespaces,
 * using, linkage blocks, template and class heads, declspec, operator at
 * statement start, and the default entry that every other statement start
 * reaches (declarations with their declarators, bit-fields and member
 * layout, initialisers, deferred function bodies, expression statements).
 *
 * The loop (statements.h) keeps its state in a STATEMENT_STATE and hands it
 * here with the keyword that started the statement; the declaration path
 * reads the specifier word, base kind and size from it, places members and
 * locals in its layout fields, and answers with a STMT_* action.
 */
#pragma once

#include "compiler/driver/qvpp.h"
#include "compiler/decl/statements.h"

/* Handles the keyword (namespace, using, extern with a linkage string,
 * template, class, struct, union, enum, declspec, operator) or, with keyword
 * 0, the default entry. st->tokenPos is at the keyword or the current token
 * and *st->pos behind it. Returns a STMT_* action. */
int compile_declaration_path(QVPP *edt, STATEMENT_STATE *st, int keyword);

/* Places a member or local of size bytes and natural alignment align at the
 * running offset of st (member lists: packVal lowers, alignVal raises the
 * alignment; a record in a function's scopes is aligned to exactly 4; a
 * union places everything at 0) after closing an open bit-field unit.
 * Returns the offset (without address class). */
int place_declared_object(QVPP *edt, STATEMENT_STATE *st, int size, int align);
/* The bytes of the open bit-field unit of st not yet added to its offset
 * (0 when no unit is open). */
int pending_bitfield_bytes(const STATEMENT_STATE *st);
