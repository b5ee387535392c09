/*
 * Gives each record that has defaults its start value before its keys are read; a `cache` table
 * starts with both keys false.
 */
#include "rilo/config/config_reading.h"

namespace rilo::config_reading {

void start_record(SqlTestPolicyConfig& out) { out = SqlTestPolicyConfig{}; }
void start_record(LayoutConfig& out) { out = LayoutConfig{}; }
void start_record(RiloConfig& out) { out = RiloConfig{}; }
void start_record(CacheConfig& out) { out = CacheConfig{.enabled = false, .require_cacheable = false}; }

}  // namespace rilo::config_reading
