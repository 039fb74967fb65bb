// Cache of the message file "qv.cmp".
#pragma once

// Frees the cached message file; the next QV_GetMsgLine reads it again.
void message_cache_release(void);
