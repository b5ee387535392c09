-- comment
/* nested /* block */ */ select
	"ä" /* x */ from t where a = ? and b = $1 and c = :name and d = -(-1) || 'x'