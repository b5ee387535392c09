from t |> where a > 1 |> aggregate count(*) as n group by k;
select top 5 [Order Id], @v, #tmp.x from #tmp with (nolock) cross apply f(x) option (recompile);
select * from a global any left join b using k array join arr as x lateral view explode(m) v as c;
select json_object('k' value v absent on null), c ? 1 : 2, quantile(0.5)(x), [y for y in l if y > 0], 5!
from t sample 1/10 prewhere p final settings s = 1 format JSON
