/* front.h - every service of the compiler's front end in one include: the
 * expression compiler (emission helpers, levels, operands, conversions,
 * calls, casts, lookup, the forms not compiled yet), the statement and
 * declaration compiler (statements, declarations, declarators, initialisers,
 * function definitions, static data, object lifetime) and the class
 * compiler.
 */
#pragma once

#include "compiler/driver/qvpp.h"
#include "compiler/driver/precode.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/expr/vmcode.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/casts.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/statements.h"
#include "compiler/decl/declarations.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/initializers.h"
#include "compiler/decl/function_def.h"
#include "compiler/decl/static_data.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"
