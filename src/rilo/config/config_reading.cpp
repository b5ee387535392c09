#include "rilo/config/config_reading.h"

namespace rilo::config_reading {

void reset_to_default(SqlTestPolicyConfig& out) { out = SqlTestPolicyConfig{}; }
void reset_to_default(LayoutConfig& out) { out = LayoutConfig{}; }
void reset_to_default(RiloConfig& out) { out = RiloConfig{}; }

}  // namespace rilo::config_reading
