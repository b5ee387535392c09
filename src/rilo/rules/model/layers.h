// Checks of a model's layer: the folder it lives in, the direction of its references
// through the layer order, and the view marker of its name against its materialization.
#pragma once

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

// ZEMTS401: a `_v` layer exactly when the model is materialized as a view.
void check_view_marker(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTL001: no reference to a model of a later layer; one fault per such reference.
void check_forward_references(const ModelCheckInput& input, const RuleMetadata& rule);

// ZEMTR002: the model's directories contain its layer's folder.
void check_layer_folder(const ModelCheckInput& input, const RuleMetadata& rule);

}  // namespace rilo
