// SQL keywords: recognised case-insensitively, without allocating.
#pragma once

#include <cstdint>
#include <string_view>

namespace sql {

// Flags: A = never an implicit alias (a clause or join word may follow a relation or an
// item without AS); C = never a bare column name either (implies A); S = starts a
// statement that is not a query.
#define RILO_SQL_KEYWORDS(X)                                                              \
  X(All, "ALL", C) X(Alter, "ALTER", S) X(Analyze, "ANALYZE", S) X(And, "AND", C)         \
  X(Anti, "ANTI", A) X(Any, "ANY", 0) X(Apply, "APPLY", 0) X(Array, "ARRAY", 0)           \
  X(As, "AS", C) X(Asc, "ASC", 0) X(Asof, "ASOF", A) X(At, "AT", 0)                       \
  X(Attach, "ATTACH", S) X(Begin, "BEGIN", S) X(Between, "BETWEEN", C) X(Both, "BOTH", 0) \
  X(By, "BY", 0) X(Call, "CALL", S) X(Case, "CASE", C) X(Cast, "CAST", 0)                 \
  X(Checkpoint, "CHECKPOINT", S) X(Collate, "COLLATE", A) X(Comment, "COMMENT", S)        \
  X(Commit, "COMMIT", S) X(Copy, "COPY", S) X(Create, "CREATE", S) X(Cross, "CROSS", A)   \
  X(Cube, "CUBE", 0) X(Current, "CURRENT", 0) X(Date, "DATE", 0)                          \
  X(Datetime, "DATETIME", 0) X(Deallocate, "DEALLOCATE", S) X(Declare, "DECLARE", S)      \
  X(Default, "DEFAULT", 0) X(Delete, "DELETE", S) X(Desc, "DESC", 0)                      \
  X(Describe, "DESCRIBE", S) X(Detach, "DETACH", S) X(Distinct, "DISTINCT", C)            \
  X(Drop, "DROP", S) X(Else, "ELSE", C) X(End, "END", C) X(Escape, "ESCAPE", 0)           \
  X(Except, "EXCEPT", A) X(Exclude, "EXCLUDE", 0) X(Execute, "EXECUTE", S)                \
  X(Exists, "EXISTS", 0) X(Explain, "EXPLAIN", S) X(Export, "EXPORT", S)                  \
  X(Extract, "EXTRACT", 0) X(False, "FALSE", C) X(Fetch, "FETCH", A) X(Filter, "FILTER", 0) X(Final, "FINAL", A) \
  X(First, "FIRST", 0) X(Following, "FOLLOWING", 0) X(For, "FOR", A) X(From, "FROM", C)   \
  X(Full, "FULL", A) X(Glob, "GLOB", A) X(Global, "GLOBAL", A) X(Grant, "GRANT", S) X(Group, "GROUP", C)         \
  X(Grouping, "GROUPING", 0) X(Groups, "GROUPS", 0) X(Having, "HAVING", C)                \
  X(Ignore, "IGNORE", 0) X(Ilike, "ILIKE", C) X(Import, "IMPORT", S) X(In, "IN", C)       \
  X(Include, "INCLUDE", 0) X(Inner, "INNER", A) X(Insert, "INSERT", S)                    \
  X(Install, "INSTALL", S) X(Intersect, "INTERSECT", A) X(Interval, "INTERVAL", A)        \
  X(Into, "INTO", A) X(Is, "IS", C) X(Isnull, "ISNULL", A) X(Join, "JOIN", A)             \
  X(Lambda, "LAMBDA", 0) X(Last, "LAST", 0) X(Lateral, "LATERAL", A)                      \
  X(Leading, "LEADING", 0) X(Left, "LEFT", A) X(Like, "LIKE", C) X(Limit, "LIMIT", A)     \
  X(Load, "LOAD", S) X(Local, "LOCAL", 0) X(Map, "MAP", 0)                                \
  X(MatchCondition, "MATCH_CONDITION", A) X(MatchRecognize, "MATCH_RECOGNIZE", A) \
  X(Materialized, "MATERIALIZED", 0) X(Merge, "MERGE", S) X(Minus, "MINUS", A)            \
  X(Name, "NAME", 0) X(Natural, "NATURAL", A) X(Next, "NEXT", 0) X(Not, "NOT", C)         \
  X(Notnull, "NOTNULL", A) X(Null, "NULL", C) X(Nulls, "NULLS", 0) X(Offset, "OFFSET", A) \
  X(On, "ON", C) X(Only, "ONLY", 0) X(Or, "OR", C) X(Order, "ORDER", C)                   \
  X(Ordinality, "ORDINALITY", 0) X(Outer, "OUTER", A) X(Over, "OVER", 0)                  \
  X(Overlay, "OVERLAY", 0) X(Partition, "PARTITION", 0) X(Percent, "PERCENT", 0)          \
  X(Pivot, "PIVOT", A) X(Placing, "PLACING", 0) X(Position, "POSITION", 0)                \
  X(Positional, "POSITIONAL", A) X(Pragma, "PRAGMA", S) X(Preceding, "PRECEDING", 0)      \
  X(Precision, "PRECISION", 0) X(Prepare, "PREPARE", S) X(Prewhere, "PREWHERE", A) X(Qualify, "QUALIFY", A)          \
  X(Range, "RANGE", 0) X(Recursive, "RECURSIVE", 0) X(Regexp, "REGEXP", A)                \
  X(Rename, "RENAME", 0) X(Repeatable, "REPEATABLE", 0) X(Replace, "REPLACE", 0)          \
  X(Reset, "RESET", S) X(Respect, "RESPECT", 0) X(Returning, "RETURNING", A)              \
  X(Revoke, "REVOKE", S) X(Right, "RIGHT", A) X(Rlike, "RLIKE", A)                        \
  X(Rollback, "ROLLBACK", S) X(Rollup, "ROLLUP", 0) X(Row, "ROW", 0) X(Rows, "ROWS", 0)   \
  X(SafeCast, "SAFE_CAST", 0) X(Sample, "SAMPLE", A) X(Seed, "SEED", 0) X(Summarize, "SUMMARIZE", S) \
  X(Select, "SELECT", C) X(Semi, "SEMI", A) X(Set, "SET", S) X(Sets, "SETS", 0)           \
  X(Show, "SHOW", S) X(Similar, "SIMILAR", A) X(Some, "SOME", 0)                          \
  X(StraightJoin, "STRAIGHT_JOIN", A) X(Substring, "SUBSTRING", 0)                        \
  X(Tablesample, "TABLESAMPLE", A) X(Then, "THEN", C) X(Ties, "TIES", 0) X(Time, "TIME", 0) \
  X(Timestamp, "TIMESTAMP", 0) X(Timestamptz, "TIMESTAMPTZ", 0) X(To, "TO", 0)            \
  X(Trailing, "TRAILING", 0) X(Trim, "TRIM", 0) X(True, "TRUE", C)                        \
  X(Truncate, "TRUNCATE", S) X(TryCast, "TRY_CAST", 0) X(Unbounded, "UNBOUNDED", 0)       \
  X(Union, "UNION", A) X(Unknown, "UNKNOWN", 0) X(Unnest, "UNNEST", 0)                    \
  X(Unpivot, "UNPIVOT", A) X(Update, "UPDATE", S) X(Use, "USE", S) X(Using, "USING", A)   \
  X(Vacuum, "VACUUM", S) X(Values, "VALUES", C) X(Varying, "VARYING", 0)                  \
  X(When, "WHEN", C) X(Where, "WHERE", C) X(Window, "WINDOW", A) X(With, "WITH", C)       \
  X(Within, "WITHIN", 0) X(Without, "WITHOUT", 0) X(Zone, "ZONE", 0)

// Each keyword's value is its index in the keyword table of keyword.cpp, whose entry 0 is the
// empty text. That table is searched with indices cast to uint8_t and checked by
// static_assert(kCount <= 256), so at most 255 keywords fit despite the 16-bit type. Lookup also
// requires every text to be upper-case letters and '_' and shorter than 16 bytes; MATCH_CONDITION,
// at 15, is the longest now. Words shorter than 2 bytes are never looked up.
enum class Keyword : uint16_t {
  // Value 0: keyword_text gives "" for it, and its flags are 0, so it is reserved nowhere.
  None,
// One enumerator per X entry, in list order, so moving an entry renumbers every keyword after it.
// Only the order matters here: lookup groups keywords by first letter and length, not by position.
// Flag C is 3, so it holds A's bit; reserved_as_alias is thus true for C keywords, and
// reserved_as_column tests both bits.
#define RILO_SQL_KEYWORD_ENUM(name, text, flags) name,
  // The flags column is ignored here and read only through the table in keyword.cpp.
  RILO_SQL_KEYWORDS(RILO_SQL_KEYWORD_ENUM)
#undef RILO_SQL_KEYWORD_ENUM
};

// The keyword a word spells (in any case), or Keyword::None.
Keyword lookup_keyword(std::string_view word);

// The upper-case spelling, "" for Keyword::None.
std::string_view keyword_text(Keyword keyword);

// May not follow an item or a relation as an alias without AS.
bool reserved_as_alias(Keyword keyword);
// May not stand alone as a column name in an expression.
bool reserved_as_column(Keyword keyword);
// Starts a statement that is recognised but is not a query (INSERT, CREATE, ...).
bool starts_other_statement(Keyword keyword);

}  // namespace sql
