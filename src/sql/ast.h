// The syntax tree of the SQL front end.
#pragma once

#include "sql/ast/data_type.h"
#include "sql/ast/expr.h"
#include "sql/ast/list.h"
#include "sql/ast/names.h"
#include "sql/ast/query.h"
#include "sql/ast/relation.h"
