// Expressions.
#include "sql/render/renderer.h"

namespace sql::detail {

namespace {

std::string_view like_text(LikeKind kind) {
  switch (kind) {
    case LikeKind::Like: return "LIKE";
    case LikeKind::ILike: return "ILIKE";
    case LikeKind::SimilarTo: return "SIMILAR TO";
    case LikeKind::RLike: return "RLIKE";
    case LikeKind::Regexp: return "REGEXP";
    case LikeKind::Glob: return "GLOB";
  }
  return "LIKE";
}

std::string_view quantifier_text(Quantifier quantifier) {
  switch (quantifier) {
    case Quantifier::Any: return "ANY";
    case Quantifier::All: return "ALL";
    case Quantifier::Some: return "SOME";
  }
  return "ANY";
}

std::string_view cast_name(CastKind kind) {
  switch (kind) {
    case CastKind::TryCast: return "TRY_CAST(";
    case CastKind::SafeCast: return "SAFE_CAST(";
    default: return "CAST(";
  }
}

std::string_view trim_side(TrimSide side) {
  switch (side) {
    case TrimSide::Both: return "BOTH ";
    case TrimSide::Leading: return "LEADING ";
    case TrimSide::Trailing: return "TRAILING ";
    case TrimSide::None: break;
  }
  return "";
}

std::string_view grouping_text(GroupingKind kind) {
  switch (kind) {
    case GroupingKind::Rollup: return "ROLLUP (";
    case GroupingKind::Cube: return "CUBE (";
    case GroupingKind::GroupingSets: return "GROUPING SETS (";
  }
  return "ROLLUP (";
}

}  // namespace

void Renderer::exprs(List<Expr> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) put(", ");
    expr(*items[i]);
  }
}

void Renderer::unary(const Unary& unary) {
  switch (unary.op) {
    case UnaryOp::Not:
      put("NOT ");
      expr(*unary.operand);
      return;
    case UnaryOp::BitNot:
      put('~');
      break;
    case UnaryOp::Plus:
      put('+');
      break;
    case UnaryOp::Minus:
      put('-');
      break;
  }
  // "- -1" must not become the comment "--1".
  size_t at = out_.size();
  expr(*unary.operand);
  if (at < out_.size() && out_[at] == '-' && out_[at - 1] == '-') out_.insert(at, 1, ' ');
}

void Renderer::binary(const Binary& binary) {
  expr(*binary.left);
  put(' ');
  put(binary_op_text(binary.op));
  put(' ');
  expr(*binary.right);
}

void Renderer::expr(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Identifier:
      return ident(static_cast<const Identifier&>(node).ident);
    case ExprKind::CompoundIdentifier:
      return object_name(ObjectName{static_cast<const CompoundIdentifier&>(node).parts});
    case ExprKind::Literal:
      return literal(static_cast<const Literal&>(node).value);
    case ExprKind::TypedString: {
      const auto& typed = static_cast<const TypedString&>(node);
      data_type(*typed.type);
      put(' ');
      return literal(typed.value);
    }
    case ExprKind::Placeholder:
      return put(static_cast<const Placeholder&>(node).text);
    case ExprKind::Wildcard: {
      const auto& wildcard = static_cast<const Wildcard&>(node);
      if (!wildcard.qualifier.parts.empty()) {
        object_name(wildcard.qualifier);
        put('.');
      }
      return put('*');
    }
    case ExprKind::Unary:
      return unary(static_cast<const Unary&>(node));
    case ExprKind::Binary:
      return binary(static_cast<const Binary&>(node));
    case ExprKind::Nested:
      put('(');
      expr(*static_cast<const Nested&>(node).inner);
      return put(')');
    case ExprKind::Tuple:
      put('(');
      exprs(static_cast<const Tuple&>(node).items);
      return put(')');
    case ExprKind::Is: {
      const auto& is = static_cast<const Is&>(node);
      expr(*is.operand);
      put(is.negated ? " IS NOT " : " IS ");
      switch (is.test) {
        case IsTest::Null: return put("NULL");
        case IsTest::True: return put("TRUE");
        case IsTest::False: return put("FALSE");
        case IsTest::Unknown: return put("UNKNOWN");
        case IsTest::DistinctFrom:
          put("DISTINCT FROM ");
          return expr(*is.right);
      }
      return;
    }
    case ExprKind::InList: {
      const auto& in = static_cast<const InList&>(node);
      expr(*in.operand);
      put(in.negated ? " NOT IN (" : " IN (");
      exprs(in.items);
      return put(')');
    }
    case ExprKind::InSubquery: {
      const auto& in = static_cast<const InSubquery&>(node);
      expr(*in.operand);
      put(in.negated ? " NOT IN (" : " IN (");
      query(*in.subquery);
      return put(')');
    }
    case ExprKind::InUnnest: {
      const auto& in = static_cast<const InUnnest&>(node);
      expr(*in.operand);
      put(in.negated ? " NOT IN UNNEST(" : " IN UNNEST(");
      expr(*in.array);
      return put(')');
    }
    case ExprKind::Between: {
      const auto& between = static_cast<const Between&>(node);
      expr(*between.operand);
      put(between.negated ? " NOT BETWEEN " : " BETWEEN ");
      expr(*between.low);
      put(" AND ");
      return expr(*between.high);
    }
    case ExprKind::Like: {
      const auto& like = static_cast<const Like&>(node);
      expr(*like.operand);
      put(like.negated ? " NOT " : " ");
      put(like_text(like.like));
      put(' ');
      expr(*like.pattern);
      if (like.escape) {
        put(" ESCAPE ");
        expr(*like.escape);
      }
      return;
    }
    case ExprKind::Quantified: {
      const auto& quantified = static_cast<const Quantified&>(node);
      put(quantifier_text(quantified.quantifier));
      put(" (");
      if (quantified.subquery) {
        query(*quantified.subquery);
      } else {
        exprs(quantified.items);
      }
      return put(')');
    }
    case ExprKind::Function:
      return function(static_cast<const Function&>(node));
    case ExprKind::Case: {
      const auto& node_case = static_cast<const Case&>(node);
      put("CASE");
      if (node_case.operand) {
        put(' ');
        expr(*node_case.operand);
      }
      for (const WhenClause* when : node_case.whens) {
        put(" WHEN ");
        expr(*when->condition);
        put(" THEN ");
        expr(*when->result);
      }
      if (node_case.otherwise) {
        put(" ELSE ");
        expr(*node_case.otherwise);
      }
      return put(" END");
    }
    case ExprKind::Cast: {
      const auto& cast = static_cast<const Cast&>(node);
      if (cast.cast == CastKind::DoubleColon) {
        expr(*cast.expr);
        put("::");
        return data_type(*cast.type);
      }
      put(cast_name(cast.cast));
      expr(*cast.expr);
      put(" AS ");
      data_type(*cast.type);
      return put(')');
    }
    case ExprKind::Extract: {
      const auto& extract = static_cast<const Extract&>(node);
      put("EXTRACT(");
      ident(extract.field);
      put(" FROM ");
      expr(*extract.source);
      return put(')');
    }
    case ExprKind::PositionOf: {
      const auto& position = static_cast<const PositionOf&>(node);
      put("POSITION(");
      expr(*position.needle);
      put(" IN ");
      expr(*position.haystack);
      return put(')');
    }
    case ExprKind::Substring: {
      const auto& substring = static_cast<const Substring&>(node);
      put("SUBSTRING(");
      expr(*substring.expr);
      if (substring.from) {
        put(" FROM ");
        expr(*substring.from);
      }
      if (substring.length) {
        put(" FOR ");
        expr(*substring.length);
      }
      return put(')');
    }
    case ExprKind::Trim: {
      const auto& trim = static_cast<const Trim&>(node);
      put("TRIM(");
      put(trim_side(trim.side));
      if (trim.characters) {
        expr(*trim.characters);
        put(' ');
      }
      put("FROM ");
      expr(*trim.expr);
      return put(')');
    }
    case ExprKind::Overlay: {
      const auto& overlay = static_cast<const Overlay&>(node);
      put("OVERLAY(");
      expr(*overlay.expr);
      put(" PLACING ");
      expr(*overlay.placing);
      put(" FROM ");
      expr(*overlay.from);
      if (overlay.length) {
        put(" FOR ");
        expr(*overlay.length);
      }
      return put(')');
    }
    case ExprKind::Interval: {
      const auto& interval = static_cast<const Interval&>(node);
      put("INTERVAL ");
      expr(*interval.value);
      if (!interval.unit.empty()) {
        put(' ');
        upper(interval.unit);
        if (!interval.precision.empty()) {
          put('(');
          put(interval.precision);
          put(')');
        }
      }
      if (!interval.to_unit.empty()) {
        put(" TO ");
        upper(interval.to_unit);
        if (!interval.to_precision.empty()) {
          put('(');
          put(interval.to_precision);
          put(')');
        }
      }
      return;
    }
    case ExprKind::Subquery:
      put('(');
      query(*static_cast<const Subquery&>(node).query);
      return put(')');
    case ExprKind::Exists:
      put("EXISTS (");
      query(*static_cast<const Exists&>(node).query);
      return put(')');
    case ExprKind::Array: {
      const auto& array = static_cast<const Array&>(node);
      put(array.keyword ? "ARRAY[" : "[");
      exprs(array.items);
      return put(']');
    }
    case ExprKind::Dict: {
      const auto& dict = static_cast<const Dict&>(node);
      put(dict.map ? "MAP {" : "{");
      for (size_t i = 0; i < dict.entries.size(); ++i) {
        if (i) put(", ");
        expr(*dict.entries[i]->key);
        put(": ");
        expr(*dict.entries[i]->value);
      }
      return put('}');
    }
    case ExprKind::Subscript: {
      const auto& subscript = static_cast<const Subscript&>(node);
      expr(*subscript.base);
      put('[');
      if (subscript.index) expr(*subscript.index);
      if (subscript.slice) {
        put(':');
        if (subscript.end) expr(*subscript.end);
      }
      return put(']');
    }
    case ExprKind::FieldAccess: {
      const auto& access = static_cast<const FieldAccess&>(node);
      expr(*access.base);
      put('.');
      return ident(access.field);
    }
    case ExprKind::JsonAccess: {
      const auto& access = static_cast<const JsonAccess&>(node);
      expr(*access.base);
      put(':');
      return ident(access.key);
    }
    case ExprKind::Lambda: {
      const auto& lambda = static_cast<const Lambda&>(node);
      switch (lambda.syntax) {
        case LambdaSyntax::Arrow:
          idents(lambda.params);
          put(" -> ");
          break;
        case LambdaSyntax::ParenArrow:
          put('(');
          idents(lambda.params);
          put(") -> ");
          break;
        case LambdaSyntax::Keyword:
          put("LAMBDA ");
          idents(lambda.params);
          put(": ");
          break;
      }
      return expr(*lambda.body);
    }
    case ExprKind::Collate: {
      const auto& collate = static_cast<const Collate&>(node);
      expr(*collate.expr);
      put(" COLLATE ");
      return object_name(collate.collation);
    }
    case ExprKind::AtTimeZone: {
      const auto& at_zone = static_cast<const AtTimeZone&>(node);
      expr(*at_zone.expr);
      put(" AT TIME ZONE ");
      return expr(*at_zone.zone);
    }
    case ExprKind::Grouping: {
      const auto& grouping = static_cast<const Grouping&>(node);
      put(grouping_text(grouping.grouping));
      exprs(grouping.items);
      return put(')');
    }
  }
}

void Renderer::function_arg(const FunctionArg& arg) {
  if (arg.name) {
    ident(*arg.name);
    put(arg.op == ArgOperator::Assign ? " := " : " => ");
  }
  expr(*arg.value);
  if (arg.alias) {
    put(" AS ");
    ident(*arg.alias);
  }
}

void Renderer::function(const Function& function) {
  object_name(function.name);
  put('(');
  if (function.subquery) query(*function.subquery);
  if (function.quantifier == ArgQuantifier::Distinct) put("DISTINCT ");
  if (function.quantifier == ArgQuantifier::All) put("ALL ");
  for (size_t i = 0; i < function.args.size(); ++i) {
    if (i) put(", ");
    function_arg(*function.args[i]);
  }
  if (function.nulls_inside != NullTreatment::None) {
    put(function.nulls_inside == NullTreatment::Ignore ? " IGNORE NULLS" : " RESPECT NULLS");
  }
  if (function.order_by) {
    put(' ');
    order_by(*function.order_by);
  }
  if (function.limit) {
    put(" LIMIT ");
    expr(*function.limit);
  }
  put(')');
  if (function.nulls != NullTreatment::None) {
    put(function.nulls == NullTreatment::Ignore ? " IGNORE NULLS" : " RESPECT NULLS");
  }
  if (function.within_group) {
    put(" WITHIN GROUP (");
    order_by(*function.within_group);
    put(')');
  }
  if (function.filter) {
    put(" FILTER (WHERE ");
    expr(*function.filter);
    put(')');
  }
  if (function.over) {
    put(" OVER ");
    window_spec(*function.over);
  } else if (function.over_name) {
    put(" OVER ");
    ident(*function.over_name);
  }
}

void Renderer::window_spec(const WindowSpec& window) {
  put('(');
  bool space = false;
  if (window.base) {
    ident(*window.base);
    space = true;
  }
  if (!window.partition_by.empty()) {
    if (space) put(' ');
    put("PARTITION BY ");
    exprs(window.partition_by);
    space = true;
  }
  if (window.order_by) {
    if (space) put(' ');
    order_by(*window.order_by);
    space = true;
  }
  if (window.frame) {
    if (space) put(' ');
    const WindowFrame& frame = *window.frame;
    put(frame.units == FrameUnits::Rows ? "ROWS " : frame.units == FrameUnits::Range ? "RANGE " : "GROUPS ");
    if (frame.between) {
      put("BETWEEN ");
      frame_bound(frame.start);
      put(" AND ");
      frame_bound(frame.end);
    } else {
      frame_bound(frame.start);
    }
  }
  put(')');
}

void Renderer::frame_bound(const FrameBound& bound) {
  switch (bound.kind) {
    case FrameBoundKind::UnboundedPreceding: return put("UNBOUNDED PRECEDING");
    case FrameBoundKind::UnboundedFollowing: return put("UNBOUNDED FOLLOWING");
    case FrameBoundKind::CurrentRow: return put("CURRENT ROW");
    case FrameBoundKind::Preceding:
      expr(*bound.offset);
      return put(" PRECEDING");
    case FrameBoundKind::Following:
      expr(*bound.offset);
      return put(" FOLLOWING");
  }
}

void Renderer::order_by(const OrderBy& order) {
  put("ORDER BY ");
  if (order.all) {
    put("ALL");
    return sort_options(order.all_direction, order.all_nulls);
  }
  for (size_t i = 0; i < order.items.size(); ++i) {
    if (i) put(", ");
    expr(*order.items[i]->expr);
    sort_options(order.items[i]->direction, order.items[i]->nulls);
  }
}

void Renderer::sort_options(SortDirection direction, NullsOrder nulls) {
  if (direction == SortDirection::Asc) put(" ASC");
  if (direction == SortDirection::Desc) put(" DESC");
  if (nulls == NullsOrder::First) put(" NULLS FIRST");
  if (nulls == NullsOrder::Last) put(" NULLS LAST");
}

}  // namespace sql::detail
