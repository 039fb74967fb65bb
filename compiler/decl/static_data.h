/* static_data.h - the static data image of a compilation: constants written
 * at their static positions with the segment rows that place them, address
 * fix-ups of slots that hold code, data or string addresses, the slots of
 * the back end's constant pools, table-pointer stores and the debugger rows
 * of statics.
 *
 * The image (qv_staticDataPtr/Cnt/Len) holds the written bytes of all
 * segments back to back; segment row k (pDataPos[k], BINPOS) says at which
 * static position its bytes belong, and its bytes follow those of row k-1.
 * Fix-up rows (qv_addrPtr, AddrDATA) carry the image offset of a slot with a
 * tag in the top two bits: 00 string address, 10 code address, 11 data
 * address. The rows themselves (BINPOS, AddrDATA, GLOBAL_VARDAT) are part of
 * the context and are defined in compiler/driver/qvpp.h.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* Fix-up kinds of write_static_data and the tags of AddrDATA.addrPos. */
#define QV_FIXUP_NONE           0
#define QV_FIXUP_CODE           1
#define QV_FIXUP_DATA           2
#define QV_ADDR_TAG_STRING      0x00000000u
#define QV_ADDR_TAG_CODE        0x80000000u
#define QV_ADDR_TAG_DATA        0xC0000000u
#define QV_ADDR_TAG_MASK        0xC0000000u

/* Bit-field descriptor of write_static_data: bit position | width << 8. */
#define QV_BITFIELD_DESC(pos, width)    ((pos) | ((width) << 8))

/* Makes room for bytes after qv_staticDataCnt (the count is not changed);
 * 1, or 0 after C1111. */
int reserve_static_data(QVPP *edt, int bytes);

/* Writes one constant of kind (QV_VAR_*) at static position pos, len bytes:
 * raw bytes when raw is given, else value converted to the target (target
 * may be null: kind decides), into the bit field bitField when non-zero.
 * prevEnd is where the caller's previous write ended: equal to the last
 * segment's end, the write continues that segment (a gap stays zero). A
 * string-literal value always gets a fix-up; else fixupKind 1 a code and 2 a
 * data fix-up. Nothing happens while compile_unused is set or for pos < 0;
 * a failure is reported (C1111) and the write abandoned. */
void write_static_data(QVPP *edt, int kind, const QV_VAR_ATTR *target, const QV_VAR_ATTR *value,
                       int pos, int len, int prevEnd, const void *raw, int bitField,
                       int fixupKind);

/* Appends an address fix-up {tagged image offset, slot length, target}; the
 * row is dropped after C1111 when the list cannot grow. */
void add_data_address_fixup(QVPP *edt, int taggedOffset, int len, int target);

/* Static-data slots of the back end's constant pools: takes 8 (4) bytes at
 * qv_GlobalVar_pos, writes the value unless its bits are all zero, and
 * returns the slot's data address (position + qv_StringVar_pos). */
int place_double_constant(QVPP *edt, double value);
int place_float_constant(QVPP *edt, float value);

/* Stores the address of the virtual-function table at static position
 * tablePos into the hidden field at offset of an object: as data with a
 * data fix-up for a static object (inRegister 0 and objectPos without
 * address-class bits), else as code appended to code (the object is the
 * object register plus offset with inRegister set, else the variable at
 * objectPos). */
void store_vtable_pointer(QVPP *edt, int tablePos, int offset, QV_BUFFER *code, int objectPos,
                          int inRegister);

/* Adds a debugger row of a static (only with toasm_flag or while the system
 * header is compiled, never while compile_unused is set): static position,
 * length, record for file and line or 0, varParapos (-1 for an unnamed
 * slot), parentParapos. A row at the same position as the last is skipped. */
void add_global_var_row(QVPP *edt, int pos, int len, int record, int varParapos,
                        int parentParapos);
