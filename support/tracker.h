// The lock of the allocation-tracking table.
#pragma once

void init_tracker_lock(void);
void delete_tracker_lock(void);
