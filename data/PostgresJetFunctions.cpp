/*
 * Builds and installs on a PostgreSQL server a pellmor schema of functions and aggregates that
 * answer like Jet's built-in functions, together with the shared audit-trail table. The statement
 * list is put together once, in order, from SQL blocks split at lines of "--" and from overloads
 * generated here, so each Jet function accepts text, numbers and timestamps.
 * installPostgresJetFunctions reads the version kept in the schema's comment. Only when that
 * version is older does it lock, read the version again, check the role's rights, run every
 * statement, add the trail and write the new version in one transaction. Any other failure rolls
 * the transaction back and is rethrown.
 */
#include "data/PostgresJetFunctions.h"

#include "data/DbError.h"
#include "data/HistoryTrail.h"
#include "data/IgnoredErrors.h"

#include <array>
#include <string_view>

namespace pellmor::data {
namespace {

// How the SQL is written, and why:
// - Functions whose body is one expression are SQL functions with a body
//   parsed at creation (RETURN …): the planner inlines them into the query,
//   and their names are bound then, whatever search_path a session sets.
//   Polymorphic ones (IIf, Nz, Switch, Choose, First, Last) must keep a quoted
//   body, which the server allows only there; they call nothing by name.
// - Loops and errors (Val, Format, the date parser, a bad interval) are PL/pgSQL.
//   Its names are looked up at each call, so these set their search_path:
//   a session's own schema first in the path must not stand in for lower().
// - Jet converts its arguments; the server picks a function by the argument's
//   type. So a function taking "any value" has overloads for text, double
//   precision (every number type reaches it by implicit cast) and timestamp
//   (date too). A quoted literal is of unknown type and picks the text one,
//   as in Jet where '2024-03-15' is text that converts.
// - STRICT only where any NULL argument gives NULL; IMMUTABLE unless the clock
//   is read. Number-to-text is fixed German, so no session setting changes a
//   result (an index on pellmor.format(…) stays true).
// - Helpers start with "_" and are not Jet names; the translation writes
//   only _sort_key, its key for sorting and telling values apart the way
//   Jet does: text without regard to case, everything else by its value.
//   (The collation jettext cannot serve there: the server accepts it on text
//   alone, and a crosstab's pivot or headings may be numbers or dates.)
constexpr std::string_view kHelpers = R"SQL(
CREATE OR REPLACE FUNCTION pellmor._number(v text) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN btrim(v, E' \t\n\r\f\v') ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?0*[0-9]{1,3})?$'
  THEN CASE WHEN btrim(v, E' \t\n\r\f\v')::numeric = 0
              OR abs(btrim(v, E' \t\n\r\f\v')::numeric) BETWEEN 1e-307 AND 1.7976931348623157e308
       THEN btrim(v, E' \t\n\r\f\v')::numeric::double precision END END;
--
CREATE OR REPLACE FUNCTION pellmor._whole(v double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN abs(v) < 9.2e18 THEN round(v)::bigint END;
--
CREATE OR REPLACE FUNCTION pellmor._count(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(v) >= 0 THEN least(round(v), 1000000000)::integer END;
--
CREATE OR REPLACE FUNCTION pellmor._iso(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN lpad(extract(year FROM v)::integer::text, 4, '0') || '-' || lpad(extract(month FROM v)::integer::text, 2, '0')
  || '-' || lpad(extract(day FROM v)::integer::text, 2, '0')
  || CASE WHEN v = date_trunc('day', v) THEN ''
     ELSE ' ' || lpad(extract(hour FROM v)::integer::text, 2, '0') || ':' || lpad(extract(minute FROM v)::integer::text, 2, '0')
       || ':' || lpad(floor(extract(second FROM v))::integer::text, 2, '0') END;
--
CREATE OR REPLACE FUNCTION pellmor._text(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor._text(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN replace(v::text, '.', ',');
--
CREATE OR REPLACE FUNCTION pellmor._text(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._iso(v);
--
CREATE OR REPLACE FUNCTION pellmor._in_range(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN v >= timestamp '0100-01-01' AND v < timestamp '10000-01-01' THEN v END;
--
CREATE OR REPLACE FUNCTION pellmor._date(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor._date(v double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN abs(v) <= 3e6
  THEN pellmor._in_range(timestamp '1899-12-30' + make_interval(secs => round((v * 86400)::numeric)::double precision)) END;
--
CREATE OR REPLACE FUNCTION pellmor._date(v text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  p text[] := regexp_match(v, '^\s*([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?\s*$');
BEGIN
  IF p IS NULL OR p[1]::integer < 1 OR p[2]::integer NOT BETWEEN 1 AND 12 THEN
    RETURN NULL;
  END IF;
  IF p[3]::integer < 1
     OR p[3]::integer > extract(day FROM make_date(p[1]::integer, p[2]::integer, 1) + interval '1 month' - interval '1 day')
     OR coalesce(p[4]::integer, 0) > 23 OR coalesce(p[5]::integer, 0) > 59 OR coalesce(p[6]::integer, 0) > 59 THEN
    RETURN NULL;
  END IF;
  RETURN make_timestamp(p[1]::integer, p[2]::integer, p[3]::integer,
                        coalesce(p[4]::integer, 0), coalesce(p[5]::integer, 0), coalesce(p[6]::integer, 0));
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor._interval(v text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  k text := lower(btrim(v, E' \t\n\r\f\v'));
BEGIN
  IF k IN ('yyyy', 'q', 'm', 'y', 'd', 'w', 'ww', 'h', 'n', 's') THEN
    RETURN k;
  END IF;
  RAISE EXCEPTION 'Unknown date interval ''%''', v USING ERRCODE = '22023';
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor._first_day(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(v) = 0 THEN 2 WHEN round(v) BETWEEN 1 AND 7 THEN round(v)::integer END;
--
CREATE OR REPLACE FUNCTION pellmor._into_week(v timestamp, first_day integer) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN (extract(dow FROM v)::integer - (first_day - 1) + 7) % 7;
--
CREATE OR REPLACE FUNCTION pellmor._sort_key(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN lower(v COLLATE pg_catalog."und-x-icu");
--
CREATE OR REPLACE FUNCTION pellmor._sort_key(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor._sort_key(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
)SQL";

// IIf, Nz, IsNull, Switch (generated below) and Choose. Jet's True is -1.
constexpr std::string_view kLogic = R"SQL(
CREATE OR REPLACE FUNCTION pellmor.iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 THEN $2 ELSE $3 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.iif(c double precision, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.iif(c text, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN $1 IS NULL THEN $3 WHEN pellmor._number($1) IS NULL THEN NULL
              WHEN pellmor._number($1) <> 0 THEN $2 ELSE $3 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.nz(v text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(v, '');
--
CREATE OR REPLACE FUNCTION pellmor.nz(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(v, 0);
--
CREATE OR REPLACE FUNCTION pellmor.nz(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(pellmor._iso(v), '');
--
CREATE OR REPLACE FUNCTION pellmor.nz(v anycompatible, otherwise anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce($1, $2) $$;
--
CREATE OR REPLACE FUNCTION pellmor.nz(v text, otherwise double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(v, pellmor._text(otherwise));
--
CREATE OR REPLACE FUNCTION pellmor.isnull(v anycompatible) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 IS NULL THEN -1 ELSE 0 END $$;
--
CREATE OR REPLACE FUNCTION pellmor.choose(i double precision, VARIADIC v anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN abs($1) < 2147483647 THEN $2[round($1)::integer] END $$;
)SQL";

// The text functions on text; the overloads for numbers and dates, which
// Jet first writes as text, are generated below.
constexpr std::string_view kText = R"SQL(
CREATE OR REPLACE FUNCTION pellmor.left(v text, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.left(v, pellmor._count(n));
--
CREATE OR REPLACE FUNCTION pellmor.right(v text, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.right(v, pellmor._count(n));
--
CREATE OR REPLACE FUNCTION pellmor.mid(v text, start double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(start) >= 1 THEN substr(v, pellmor._count(start)) END;
--
CREATE OR REPLACE FUNCTION pellmor.mid(v text, start double precision, length double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(start) >= 1 THEN substr(v, pellmor._count(start), pellmor._count(length)) END;
--
CREATE OR REPLACE FUNCTION pellmor.len(v text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN char_length(v);
--
CREATE OR REPLACE FUNCTION pellmor._found(at integer, start integer) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN at = 0 THEN 0 ELSE at + start - 1 END;
--
CREATE OR REPLACE FUNCTION pellmor.instr(start double precision, v text, find text, compare double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(start) < 1 OR pellmor._whole(compare) IS NULL THEN NULL
  WHEN round(start) > char_length(v) THEN 0
  WHEN find = '' THEN round(start)::integer
  WHEN pellmor._whole(compare) = 0 THEN pellmor._found(strpos(substr(v, round(start)::integer), find), round(start)::integer)
  ELSE pellmor._found(strpos(lower(substr(v, round(start)::integer) COLLATE pg_catalog."und-x-icu"),
                             lower(find COLLATE pg_catalog."und-x-icu")), round(start)::integer) END;
--
CREATE OR REPLACE FUNCTION pellmor.instr(start double precision, v text, find text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor.instr(start, v, find, 1);
--
CREATE OR REPLACE FUNCTION pellmor.instr(v text, find text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor.instr(1, v, find, 1);
--
CREATE OR REPLACE FUNCTION pellmor.trim(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN btrim(v, ' ');
--
CREATE OR REPLACE FUNCTION pellmor.ltrim(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.ltrim(v, ' ');
--
CREATE OR REPLACE FUNCTION pellmor.rtrim(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.rtrim(v, ' ');
--
CREATE OR REPLACE FUNCTION pellmor.ucase(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN upper(v COLLATE pg_catalog."und-x-icu");
--
CREATE OR REPLACE FUNCTION pellmor.lcase(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN lower(v COLLATE pg_catalog."und-x-icu");
--
CREATE OR REPLACE FUNCTION pellmor.replace(v text, find text, replacement text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.replace(v, find, replacement);
--
CREATE OR REPLACE FUNCTION pellmor.space(n double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN repeat(' ', pellmor._count(n));
--
CREATE OR REPLACE FUNCTION pellmor.string(n double precision, c text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN c <> '' THEN repeat(pg_catalog.left(c, 1), pellmor._count(n)) END;
--
CREATE OR REPLACE FUNCTION pellmor.string(n double precision, code double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(code) BETWEEN 1 AND 65535 AND round(code) NOT BETWEEN 55296 AND 57343
  THEN repeat(chr(round(code)::integer), pellmor._count(n)) END;
--
CREATE OR REPLACE FUNCTION pellmor.strreverse(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN reverse(v);
)SQL";

// Numbers. Rounding works on the decimal digits of the double (the server's
// numeric of it, 15 significant digits), so Round(2.675, 2) is 2.68 as the
// user wrote it, not 2.67 as its binary value would round.
constexpr std::string_view kNumbers = R"SQL(
CREATE OR REPLACE FUNCTION pellmor.val(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor.val(v text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  s text := translate(v, E' \t\n', '');
  m text[];
  digits text;
  result numeric := 0;
  exponent integer;
BEGIN
  m := regexp_match(s, '^&([HhOo])(.*)$');
  IF m IS NOT NULL THEN
    IF upper(m[1]) = 'H' THEN
      digits := substring(m[2] FROM '^[0-9A-Fa-f]*');
      FOR i IN 1 .. char_length(digits) LOOP
        result := result * 16 + strpos('0123456789abcdef', lower(substr(digits, i, 1))) - 1;
      END LOOP;
    ELSE
      digits := substring(m[2] FROM '^[0-7]*');
      FOR i IN 1 .. char_length(digits) LOOP
        result := result * 8 + substr(digits, i, 1)::integer;
      END LOOP;
    END IF;
    -- Beyond a 64-bit integer the program's reading gives up with 0.
    RETURN CASE WHEN result > 9223372036854775807 THEN 0 ELSE result END;
  END IF;
  m := regexp_match(s, '^([+-]?([0-9]+\.?[0-9]*|\.[0-9]+))([eEdD]([+-]?[0-9]+))?');
  IF m IS NULL THEN
    RETURN 0;
  END IF;
  IF m[4] IS NULL THEN
    result := m[1]::numeric;
  ELSE
    exponent := CASE WHEN char_length(ltrim(m[4], '+-0')) > 5 THEN 99999 ELSE m[4]::integer END;
    IF abs(exponent) > 1000 THEN
      RETURN 0;
    END IF;
    result := (m[1] || 'e' || exponent)::numeric;
  END IF;
  -- A number a double cannot hold reads as 0, as in the program.
  IF result <> 0 AND abs(result) NOT BETWEEN 1e-307 AND 1.7976931348623157e308 THEN
    RETURN 0;
  END IF;
  RETURN result;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor.cstr(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor.cstr(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._text(v);
--
CREATE OR REPLACE FUNCTION pellmor.cstr(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._iso(v);
--
CREATE OR REPLACE FUNCTION pellmor.clng(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(v) BETWEEN -2147483648 AND 2147483647 THEN round(v)::integer END;
--
CREATE OR REPLACE FUNCTION pellmor.cint(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(v) BETWEEN -32768 AND 32767 THEN round(v)::integer END;
--
CREATE OR REPLACE FUNCTION pellmor.cdbl(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor.int(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN floor(v);
--
CREATE OR REPLACE FUNCTION pellmor.fix(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN trunc(v);
--
CREATE OR REPLACE FUNCTION pellmor._half_even(scaled numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN abs(scaled - trunc(scaled)) = 0.5
  THEN trunc(scaled) + CASE WHEN mod(trunc(scaled), 2) = 0 THEN 0 ELSE sign(scaled) END
  ELSE round(scaled) END;
--
CREATE OR REPLACE FUNCTION pellmor.round(v double precision, digits double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN round(digits) BETWEEN 0 AND 300
  THEN (pellmor._half_even(v::numeric * power(10::numeric, round(digits)::integer))
        / power(10::numeric, round(digits)::integer))::double precision END;
--
CREATE OR REPLACE FUNCTION pellmor.round(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._half_even(v::numeric)::double precision;
--
CREATE OR REPLACE FUNCTION pellmor.abs(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.abs(v);
--
CREATE OR REPLACE FUNCTION pellmor.sgn(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN sign(v)::integer;
--
CREATE OR REPLACE FUNCTION pellmor.sqr(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN v >= 0 THEN sqrt(v) END;
--
CREATE OR REPLACE FUNCTION pellmor.isnumeric(v text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pellmor._number(v) IS NULL THEN 0 ELSE -1 END;
--
CREATE OR REPLACE FUNCTION pellmor.isnumeric(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN v IS NULL THEN 0 ELSE -1 END;
--
CREATE OR REPLACE FUNCTION pellmor.isnumeric(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN 0;
)SQL";

// Dates on timestamps; the overloads for ISO text and date serials are
// generated below. The internal functions take the interval already checked.
constexpr std::string_view kDates = R"SQL(
CREATE OR REPLACE FUNCTION pellmor._part(k text, v timestamp, first_day integer) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE k
  WHEN 'yyyy' THEN extract(year FROM v)::integer
  WHEN 'q' THEN extract(quarter FROM v)::integer
  WHEN 'm' THEN extract(month FROM v)::integer
  WHEN 'y' THEN extract(doy FROM v)::integer
  WHEN 'd' THEN extract(day FROM v)::integer
  WHEN 'w' THEN pellmor._into_week(v, first_day) + 1
  WHEN 'ww' THEN (extract(doy FROM v)::integer - 1 + pellmor._into_week(date_trunc('year', v), first_day)) / 7 + 1
  WHEN 'h' THEN extract(hour FROM v)::integer
  WHEN 'n' THEN extract(minute FROM v)::integer
  ELSE floor(extract(second FROM v))::integer END;
--
CREATE OR REPLACE FUNCTION pellmor.year(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN extract(year FROM v)::integer;
--
CREATE OR REPLACE FUNCTION pellmor.month(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN extract(month FROM v)::integer;
--
CREATE OR REPLACE FUNCTION pellmor.day(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN extract(day FROM v)::integer;
--
CREATE OR REPLACE FUNCTION pellmor.hour(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN extract(hour FROM v)::integer;
--
CREATE OR REPLACE FUNCTION pellmor.minute(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN extract(minute FROM v)::integer;
--
CREATE OR REPLACE FUNCTION pellmor.second(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN floor(extract(second FROM v))::integer;
--
CREATE OR REPLACE FUNCTION pellmor.weekday(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor._into_week(v, 1) + 1;
--
CREATE OR REPLACE FUNCTION pellmor.weekday(v timestamp, first_day double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor._into_week(v, pellmor._first_day(first_day)) + 1;
--
CREATE OR REPLACE FUNCTION pellmor.datepart(i text, v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor._part(pellmor._interval(i), v, 1);
--
CREATE OR REPLACE FUNCTION pellmor.datepart(i text, v timestamp, first_day double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor._part(pellmor._interval(i), v, pellmor._first_day(first_day));
--
CREATE OR REPLACE FUNCTION pellmor._add(k text, n bigint, v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._in_range(CASE
  WHEN abs(n) > 10000000000 THEN NULL
  WHEN k IN ('yyyy', 'q', 'm') THEN
    CASE WHEN abs(n * CASE k WHEN 'yyyy' THEN 12 WHEN 'q' THEN 3 ELSE 1 END) <= 120000
      THEN v + make_interval(months => (n * CASE k WHEN 'yyyy' THEN 12 WHEN 'q' THEN 3 ELSE 1 END)::integer) END
  WHEN k IN ('y', 'd', 'w', 'ww') THEN
    CASE WHEN abs(n * CASE k WHEN 'ww' THEN 7 ELSE 1 END) <= 4000000
      THEN v + make_interval(days => (n * CASE k WHEN 'ww' THEN 7 ELSE 1 END)::integer) END
  ELSE
    CASE WHEN abs(n * CASE k WHEN 'h' THEN 3600 WHEN 'n' THEN 60 ELSE 1 END) <= 400000000000
      THEN v + make_interval(secs => (n * CASE k WHEN 'h' THEN 3600 WHEN 'n' THEN 60 ELSE 1 END)::double precision) END
  END);
--
CREATE OR REPLACE FUNCTION pellmor.dateadd(i text, n double precision, v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor._add(pellmor._interval(i), pellmor._whole(n), v);
--
CREATE OR REPLACE FUNCTION pellmor._diff(k text, a timestamp, b timestamp, first_day integer) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE k
  WHEN 'yyyy' THEN extract(year FROM b)::bigint - extract(year FROM a)::bigint
  WHEN 'q' THEN (extract(year FROM b)::bigint * 4 + (extract(month FROM b)::bigint - 1) / 3)
              - (extract(year FROM a)::bigint * 4 + (extract(month FROM a)::bigint - 1) / 3)
  WHEN 'm' THEN (extract(year FROM b)::bigint * 12 + extract(month FROM b)::bigint)
              - (extract(year FROM a)::bigint * 12 + extract(month FROM a)::bigint)
  WHEN 'y' THEN b::date - a::date
  WHEN 'd' THEN b::date - a::date
  WHEN 'w' THEN (b::date - a::date) / 7
  WHEN 'ww' THEN ((b::date - pellmor._into_week(b, first_day)) - (a::date - pellmor._into_week(a, first_day))) / 7
  WHEN 'h' THEN floor(extract(epoch FROM b) / 3600)::bigint - floor(extract(epoch FROM a) / 3600)::bigint
  WHEN 'n' THEN floor(extract(epoch FROM b) / 60)::bigint - floor(extract(epoch FROM a) / 60)::bigint
  ELSE floor(extract(epoch FROM b))::bigint - floor(extract(epoch FROM a))::bigint END;
--
CREATE OR REPLACE FUNCTION pellmor._serial(months bigint, day bigint) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN floor(months / 12.0) BETWEEN 1 AND 9999
  THEN pellmor._in_range(make_timestamp(floor(months / 12.0)::integer, (months - floor(months / 12.0) * 12)::integer + 1, 1, 0, 0, 0)
                         + make_interval(days => (day - 1)::integer)) END;
--
CREATE OR REPLACE FUNCTION pellmor._serial(year bigint, month bigint, day bigint) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN abs(year) <= 100000 AND abs(month) <= 1000000 AND abs(day) <= 10000000
  THEN pellmor._serial((CASE WHEN year BETWEEN 0 AND 29 THEN year + 2000 WHEN year BETWEEN 30 AND 99 THEN year + 1900
                             ELSE year END) * 12 + month - 1, day) END;
--
CREATE OR REPLACE FUNCTION pellmor.dateserial(year double precision, month double precision, day double precision)
RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._serial(pellmor._whole(year), pellmor._whole(month), pellmor._whole(day));
--
CREATE OR REPLACE FUNCTION pellmor.date() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
RETURN date_trunc('day', LOCALTIMESTAMP);
--
CREATE OR REPLACE FUNCTION pellmor.now() RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
RETURN date_trunc('second', LOCALTIMESTAMP);
--
CREATE OR REPLACE FUNCTION pellmor.isdate(v text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pellmor._date(v) IS NULL THEN 0 ELSE -1 END;
--
CREATE OR REPLACE FUNCTION pellmor.isdate(v timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN v IS NULL THEN 0 ELSE -1 END;
--
CREATE OR REPLACE FUNCTION pellmor.isdate(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN 0;
)SQL";

// Format, as under German: "." groups, "," is the decimal point, "/" the
// date separator, month and day names German.
constexpr std::string_view kFormat = R"SQL(
CREATE OR REPLACE FUNCTION pellmor._short_date(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN lpad(extract(day FROM v)::integer::text, 2, '0') || '.' || lpad(extract(month FROM v)::integer::text, 2, '0')
  || '.' || lpad(extract(year FROM v)::integer::text, 4, '0');
--
CREATE OR REPLACE FUNCTION pellmor._day_name(v timestamp, long boolean) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN long
  THEN (ARRAY['Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag', 'Samstag'])[extract(dow FROM v)::integer + 1]
  ELSE (ARRAY['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'])[extract(dow FROM v)::integer + 1] END;
--
CREATE OR REPLACE FUNCTION pellmor._month_name(v timestamp, long boolean) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN long
  THEN (ARRAY['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober',
              'November', 'Dezember'])[extract(month FROM v)::integer]
  ELSE (ARRAY['Jan', 'Feb', 'Mär', 'Apr', 'Mai', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dez'])[extract(month FROM v)::integer] END;
--
CREATE OR REPLACE FUNCTION pellmor._long_date(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._day_name(v, true) || ', ' || extract(day FROM v)::integer || '. ' || pellmor._month_name(v, true)
  || ' ' || lpad(extract(year FROM v)::integer::text, 4, '0');
--
CREATE OR REPLACE FUNCTION pellmor._clock(v timestamp, seconds boolean) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN lpad(extract(hour FROM v)::integer::text, 2, '0') || ':' || lpad(extract(minute FROM v)::integer::text, 2, '0')
  || CASE WHEN seconds THEN ':' || lpad(floor(extract(second FROM v))::integer::text, 2, '0') ELSE '' END;
--
CREATE OR REPLACE FUNCTION pellmor._format_date(v timestamp, f text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  key text := lower(btrim(f, E' \t\n\r\f\v'));
  letters text[] := '{}';   -- per token: a format letter, or '' for literal text
  runs integer[] := '{}';
  literals text[] := '{}';
  n integer := char_length(f);
  i integer := 1;
  c text;
  lc text;
  run integer;
  close integer;
  t integer;
  j integer;
  minute boolean;
  result text := '';
BEGIN
  IF f = '' THEN
    key := 'general date';
  END IF;
  CASE key
    WHEN 'short date' THEN RETURN pellmor._short_date(v);
    WHEN 'long date' THEN RETURN pellmor._long_date(v);
    WHEN 'short time' THEN RETURN pellmor._clock(v, false);
    WHEN 'long time' THEN RETURN pellmor._clock(v, true);
    WHEN 'general date' THEN
      RETURN pellmor._short_date(v) || CASE WHEN v = date_trunc('day', v) THEN '' ELSE ' ' || pellmor._clock(v, true) END;
    ELSE NULL;
  END CASE;

  WHILE i <= n LOOP
    c := substr(f, i, 1);
    lc := lower(c);
    IF c = '"' THEN
      close := strpos(substr(f, i + 1), '"');
      letters := letters || ''::text; runs := runs || 0;
      IF close = 0 THEN
        literals := literals || substr(f, i + 1);
        i := n + 1;
      ELSE
        literals := literals || substr(f, i + 1, close - 1);
        i := i + close + 1;
      END IF;
    ELSIF c = '\' AND i < n THEN
      letters := letters || ''::text; runs := runs || 0; literals := literals || substr(f, i + 1, 1);
      i := i + 2;
    ELSIF c = '/' THEN
      letters := letters || ''::text; runs := runs || 0; literals := literals || '.'::text;
      i := i + 1;
    ELSIF strpos('dmyqwhns', lc) > 0 THEN
      run := 1;
      WHILE i + run <= n AND lower(substr(f, i + run, 1)) = lc LOOP
        run := run + 1;
      END LOOP;
      letters := letters || lc; runs := runs || run; literals := literals || ''::text;
      i := i + run;
    ELSE
      letters := letters || ''::text; runs := runs || 0; literals := literals || c;
      i := i + 1;
    END IF;
  END LOOP;

  FOR t IN 1 .. coalesce(array_length(letters, 1), 0) LOOP
    lc := letters[t];
    run := runs[t];
    IF lc = '' THEN
      result := result || literals[t];
    ELSIF lc = 'd' THEN
      result := result || CASE run
        WHEN 1 THEN extract(day FROM v)::integer::text
        WHEN 2 THEN lpad(extract(day FROM v)::integer::text, 2, '0')
        WHEN 3 THEN pellmor._day_name(v, false)
        WHEN 4 THEN pellmor._day_name(v, true)
        WHEN 5 THEN pellmor._short_date(v)
        ELSE pellmor._long_date(v) END;
    ELSIF lc = 'm' THEN
      -- "m" is the minute right after an hour or right before a second: "hh:mm", "mm:ss".
      minute := false;
      IF run <= 2 THEN
        FOR j IN REVERSE t - 1 .. 1 LOOP
          IF letters[j] <> '' THEN
            minute := letters[j] = 'h';
            EXIT;
          END IF;
        END LOOP;
        IF NOT minute THEN
          FOR j IN t + 1 .. coalesce(array_length(letters, 1), 0) LOOP
            IF letters[j] <> '' THEN
              minute := letters[j] = 's';
              EXIT;
            END IF;
          END LOOP;
        END IF;
      END IF;
      IF minute THEN
        result := result || CASE WHEN run = 1 THEN extract(minute FROM v)::integer::text
                                 ELSE lpad(extract(minute FROM v)::integer::text, 2, '0') END;
      ELSE
        result := result || CASE run
          WHEN 1 THEN extract(month FROM v)::integer::text
          WHEN 2 THEN lpad(extract(month FROM v)::integer::text, 2, '0')
          WHEN 3 THEN pellmor._month_name(v, false)
          ELSE pellmor._month_name(v, true) END;
      END IF;
    ELSIF lc = 'y' THEN
      result := result || CASE run
        WHEN 1 THEN extract(doy FROM v)::integer::text
        WHEN 2 THEN lpad((extract(year FROM v)::integer % 100)::text, 2, '0')
        ELSE lpad(extract(year FROM v)::integer::text, 4, '0') END;
    ELSIF lc = 'q' THEN
      result := result || extract(quarter FROM v)::integer::text;
    ELSIF lc = 'w' THEN
      result := result || pellmor._part(CASE WHEN run = 1 THEN 'w' ELSE 'ww' END, v, 1)::text;
    ELSE
      j := CASE lc WHEN 'h' THEN extract(hour FROM v)::integer WHEN 'n' THEN extract(minute FROM v)::integer
                   ELSE floor(extract(second FROM v))::integer END;
      result := result || CASE WHEN run = 1 THEN j::text ELSE lpad(j::text, 2, '0') END;
    END IF;
  END LOOP;
  RETURN result;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor._is_date_format(f text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  key text := lower(btrim(f, E' \t\n\r\f\v'));
  n integer := char_length(f);
  i integer := 1;
  c text;
  close integer;
  date_letter boolean := false;
BEGIN
  IF key IN ('fixed', 'standard', 'percent', 'general number') THEN
    RETURN false;
  END IF;
  -- Quoted and escaped text is literal in both kinds: '0;-0;"none"' is a
  -- number format although "none" holds an "n".
  WHILE i <= n LOOP
    c := substr(f, i, 1);
    IF c = '"' THEN
      close := strpos(substr(f, i + 1), '"');
      i := CASE WHEN close = 0 THEN n ELSE i + close END;
    ELSIF c = '\' THEN
      i := i + 1;
    ELSIF c IN ('0', '#') THEN
      RETURN false;
    ELSIF strpos('dmyqwhns', lower(c)) > 0 THEN
      date_letter := true;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN date_letter;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor._number_section(magnitude double precision, section text, minus boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  prefix text := '';
  suffix text := '';
  integer_zeros integer := 0;
  fraction_zeros integer := 0;
  fraction_digits integer := 0;
  point boolean := false;
  grouped boolean := false;
  percent boolean := false;
  seen_digit boolean := false;
  n integer := char_length(section);
  i integer := 1;
  c text;
  literal text;
  close integer;
  rounded text;
  whole text;
  fraction text;
  grouped_whole text := '';
  result text;
BEGIN
  WHILE i <= n LOOP
    c := substr(section, i, 1);
    literal := NULL;
    IF c IN ('0', '#') THEN
      seen_digit := true;
      IF point THEN
        fraction_digits := fraction_digits + 1;
        IF c = '0' THEN
          fraction_zeros := fraction_digits;
        END IF;
      ELSIF c = '0' THEN
        integer_zeros := integer_zeros + 1;
      END IF;
    ELSIF c = '.' THEN
      point := true;
      seen_digit := true;
    ELSIF c = ',' AND NOT point THEN
      grouped := true;
    ELSIF c = '%' THEN
      percent := true;
      literal := '%';
    ELSIF c = '"' THEN
      close := strpos(substr(section, i + 1), '"');
      IF close = 0 THEN
        literal := substr(section, i + 1);
        i := n;
      ELSE
        literal := substr(section, i + 1, close - 1);
        i := i + close;
      END IF;
    ELSIF c = '\' AND i < n THEN
      i := i + 1;
      literal := substr(section, i, 1);
    ELSE
      literal := c;
    END IF;
    IF literal IS NOT NULL THEN
      IF seen_digit THEN
        suffix := suffix || literal;
      ELSE
        prefix := prefix || literal;
      END IF;
    END IF;
    i := i + 1;
  END LOOP;

  -- Halves round away from zero here, as in Jet's Format (numeric's round).
  rounded := round(CASE WHEN percent THEN magnitude::numeric * 100 ELSE magnitude::numeric END, fraction_digits)::text;
  whole := split_part(rounded, '.', 1);
  fraction := split_part(rounded, '.', 2);
  WHILE char_length(fraction) > fraction_zeros AND pg_catalog.right(fraction, 1) = '0' LOOP
    fraction := pg_catalog.left(fraction, -1);
  END LOOP;
  -- "#.##" writes 0.5 as ",5": a zero whole part is left out unless a "0" asks for it.
  IF whole = '0' AND integer_zeros = 0 THEN
    whole := '';
  END IF;
  IF char_length(whole) < integer_zeros THEN
    whole := lpad(whole, integer_zeros, '0');
  END IF;
  IF grouped THEN
    FOR i IN 1 .. char_length(whole) LOOP
      IF i > 1 AND (char_length(whole) - i + 1) % 3 = 0 THEN
        grouped_whole := grouped_whole || '.';
      END IF;
      grouped_whole := grouped_whole || substr(whole, i, 1);
    END LOOP;
    whole := grouped_whole;
  END IF;
  result := prefix || whole || CASE WHEN point THEN ',' || fraction ELSE '' END || suffix;
  IF minus AND rounded ~ '[1-9]' THEN
    result := '-' || result;
  END IF;
  RETURN result;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor._format_number(v double precision, f text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  key text := lower(btrim(f, E' \t\n\r\f\v'));
  pattern text;
  parts text[] := ARRAY[''];
  quoted boolean := false;
  c text;
BEGIN
  IF f = '' OR key = 'general number' THEN
    RETURN pellmor._text(v);
  END IF;
  pattern := CASE key WHEN 'fixed' THEN '0.00' WHEN 'standard' THEN '#,##0.00' WHEN 'percent' THEN '0.00%' ELSE f END;
  -- The sections for positive, negative and zero values, split at ";" outside quotes.
  FOR i IN 1 .. char_length(pattern) LOOP
    c := substr(pattern, i, 1);
    IF c = '"' THEN
      quoted := NOT quoted;
    END IF;
    IF c = ';' AND NOT quoted THEN
      parts := parts || ''::text;
    ELSE
      parts[array_length(parts, 1)] := parts[array_length(parts, 1)] || c;
    END IF;
  END LOOP;
  IF v = 0 AND array_length(parts, 1) >= 3 AND parts[3] <> '' THEN
    RETURN pellmor._number_section(0, parts[3], false);
  END IF;
  IF v < 0 AND array_length(parts, 1) >= 2 AND parts[2] <> '' THEN
    RETURN pellmor._number_section(-v, parts[2], false);
  END IF;
  RETURN pellmor._number_section(abs(v), parts[1], v < 0);
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor.format(v double precision, f text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN pellmor._is_date_format(f) THEN pellmor._format_date(pellmor._date(v), f)
  ELSE pellmor._format_number(v, f) END;
--
CREATE OR REPLACE FUNCTION pellmor.format(v timestamp, f text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._format_date(v, f);
--
CREATE OR REPLACE FUNCTION pellmor.format(v text, f text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN pellmor._date(v) IS NOT NULL THEN pellmor._format_date(pellmor._date(v), f)
  WHEN pellmor._number(v) IS NOT NULL THEN pellmor.format(pellmor._number(v), f)
  ELSE v END;
--
CREATE OR REPLACE FUNCTION pellmor.format(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.format(v, '');
--
CREATE OR REPLACE FUNCTION pellmor.format(v timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.format(v, '');
--
CREATE OR REPLACE FUNCTION pellmor.format(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.format(v, '');
)SQL";

// First and Last keep the row's value, NULL included, in a one-element array:
// a NULL state means "no row yet", so a first row holding NULL is told apart.
// The spreads use the server's own accumulation (Youngs-Cramer), which keeps
// the digits of values like meter readings near 10^6 that differ by little.
constexpr std::string_view kAggregates = R"SQL(
CREATE OR REPLACE FUNCTION pellmor._first_step(kept anycompatiblearray, v anycompatible) RETURNS anycompatiblearray
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 IS NULL THEN ARRAY[$2] ELSE $1 END $$;
--
CREATE OR REPLACE FUNCTION pellmor._last_step(kept anycompatiblearray, v anycompatible) RETURNS anycompatiblearray
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ARRAY[$2] $$;
--
CREATE OR REPLACE FUNCTION pellmor._kept(kept anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1[1] $$;
--
CREATE OR REPLACE AGGREGATE pellmor.first(anycompatible) (
  SFUNC = pellmor._first_step, STYPE = anycompatiblearray, FINALFUNC = pellmor._kept);
--
CREATE OR REPLACE AGGREGATE pellmor.last(anycompatible) (
  SFUNC = pellmor._last_step, STYPE = anycompatiblearray, FINALFUNC = pellmor._kept);
--
CREATE OR REPLACE FUNCTION pellmor._accumulate(state double precision[], v text) RETURNS double precision[]
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pellmor._number(v) IS NULL THEN state ELSE pg_catalog.float8_accum(state, pellmor._number(v)) END;
)SQL";

// One spread aggregate: its Jet name, and the server function that turns float8_accum's state into
// the answer.
struct Spread {
    std::string_view name;
    std::string_view final;
};

// Each entry becomes two aggregates below, one over double precision and one over text.
constexpr std::array<Spread, 4> kSpreads = {{
    {"stdev", "float8_stddev_samp"},
    {"stdevp", "float8_stddev_pop"},
    {"var", "float8_var_samp"},
    {"varp", "float8_var_pop"},
}};

// Splits a block at the lines holding only "--".
void appendBlock(std::vector<std::string>& out, std::string_view block)
{
    // The separator holds a newline on both sides, so an indented "--" comment inside a PL/pgSQL
    // body, as in val, never splits a statement.
    constexpr std::string_view separator = "\n--\n";
    // Each pass takes one statement; an empty block adds nothing.
    while (!block.empty()) {
        const auto at = block.find(separator);
        const std::string_view statement = block.substr(0, at);
        // Pieces made only of spaces and newlines are dropped. The rest lose their leading
        // newlines, so each statement starts with its keyword, and they keep their closing
        // semicolon, which the server accepts.
        if (statement.find_first_not_of(" \n") != std::string_view::npos)
            out.emplace_back(statement.substr(statement.find_first_not_of('\n')));
        // The last piece has no separator after it; for every other piece the loop steps past the
        // separator's four characters.
        if (at == std::string_view::npos)
            break;
        block.remove_prefix(at + separator.size());
    }
}

// A one-line SQL function that converts its first argument with `convert` and
// calls the function of the same name: Left(12345, 2) is Left('12345', 2).
std::string overload(std::string_view name, std::string_view firstType, std::string_view convert,
                     std::string_view moreParameters, std::string_view moreArguments, std::string_view returns,
                     bool strict = true)
{
    // For left on double precision this yields CREATE OR REPLACE FUNCTION pellmor.left(v double
    // precision, n double precision) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    // RETURN pellmor.left(pellmor._text(v), n).
    std::string sql = "CREATE OR REPLACE FUNCTION pellmor." + std::string(name) + "(v " + std::string(firstType);
    sql += std::string(moreParameters) + ") RETURNS " + std::string(returns) + " LANGUAGE sql IMMUTABLE ";
    sql += strict ? "STRICT " : "";
    // The converted value has another type, so the call picks the overload written in the SQL
    // blocks rather than the one being defined.
    sql += "PARALLEL SAFE RETURN pellmor." + std::string(name) + "(pellmor." + std::string(convert) + "(v)";
    return sql + std::string(moreArguments) + ")";
}

// A Jet function taking one value first, with its further parameters, the
// arguments passing them on, and its result type: an overload for each type
// the value may arrive in.
struct Overload {
    // parameters and arguments are empty or begin with ", ", since overload appends them right
    // after v and after its converted value.
    std::string_view name, parameters, arguments, returns;
};

std::vector<std::string> buildStatements()
{
    // Order counts here: a body written with RETURN is parsed at creation, so every function it
    // calls must already exist, and the helpers therefore come before the blocks that use them.
    std::vector<std::string> out;
    // IF NOT EXISTS, like OR REPLACE in the functions and aggregates, lets an upgrade run the same
    // list over an older schema.
    out.emplace_back("CREATE SCHEMA IF NOT EXISTS pellmor");
    // Every role that may connect may call the functions; creating them stays
    // with the owner.
    out.emplace_back("GRANT USAGE ON SCHEMA pellmor TO PUBLIC");
    // A nondeterministic ICU collation at level 2, which compares text without regard to case but
    // with regard to accents.
    out.emplace_back("CREATE COLLATION IF NOT EXISTS pellmor.jettext "
                     "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
    // _count rounds and caps a length: 2.4 gives 2, a negative value gives NULL and 5e9 gives
    // 1000000000. _whole gives NULL from 9.2e18 in size upward, and _in_range gives NULL outside
    // years 100 to 9999. _interval trims and lowercases, so ' YYYY ' passes as 'yyyy'; on an
    // unknown interval it raises SQLSTATE 22023 rather than answering NULL. _first_day maps 0 to 2
    // and keeps 1 to 7. _into_week gives a day's place, 0 to 6, counted from the first day: a
    // Sunday with first_day 2 is (0 - 1 + 7) % 7 = 6.
    appendBlock(out, kHelpers);
    // IIf's condition may be boolean, number or text. A number is true when it is not 0, and text
    // is read with _number, so IIf('abc', 1, 2) is NULL and IIf(NULL, 1, 2) is 2. IsNull answers
    // Jet's -1 or 0. Choose indexes its values after rounding, so Choose(2, 'a', 'b') is 'b', and
    // an index outside the list gives NULL from the array. Nz on a timestamp answers ISO text, and
    // Nz of a NULL text with a number default gives the number as text.
    appendBlock(out, kLogic);

    // Switch(c1, v1, c2, v2, …) for up to 16 pairs; an odd count finds no function.
    for (int pairs = 1; pairs <= 16; ++pairs) {
        // With pairs = 2 this makes switch(boolean, anycompatible, boolean, anycompatible) with
        // the body SELECT CASE WHEN $1 THEN $2 WHEN $3 THEN $4 END, so the answer is NULL when no
        // condition holds.
        std::string parameters;
        std::string body = "SELECT CASE";
        for (int i = 1; i <= pairs; ++i) {
            parameters += (i > 1 ? ", " : "") + std::string("boolean, anycompatible");
            // Condition i is parameter 2i - 1, and its value is parameter 2i.
            body += " WHEN $" + std::to_string(2 * i - 1) + " THEN $" + std::to_string(2 * i);
        }
        // anycompatible makes all values of one call share a common type, which the server
        // resolves from the arguments.
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.switch(" + parameters +
                      ") RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ " + body + " END $$");
    }

    // Mid counts from 1 and gives NULL for a start that rounds below 1. InStr with compare 0
    // matches exactly, and any other whole compare folds case under ICU's root locale; the shorter
    // forms pass 1, so they fold case. InStr(1, 'Abc', '') is 1, and a start past the end gives 0.
    // _found turns the match's place in the tail back into its place in the whole text: found at 2
    // from start 3 is 4. Trim, LTrim and RTrim strip spaces only, not tabs.
    appendBlock(out, kText);
    // The text functions read a number or a date as the text Jet makes of it.
    constexpr std::array<Overload, 13> textFunctions = {{
        {"left", ", n double precision", ", n", "text"},
        {"right", ", n double precision", ", n", "text"},
        {"mid", ", s double precision", ", s", "text"},
        {"mid", ", s double precision, l double precision", ", s, l", "text"},
        {"len", "", "", "integer"},
        {"trim", "", "", "text"},
        {"ltrim", "", "", "text"},
        {"rtrim", "", "", "text"},
        {"ucase", "", "", "text"},
        {"lcase", "", "", "text"},
        {"replace", ", f text, r text", ", f, r", "text"},
        {"strreverse", "", "", "text"},
        {"instr", ", f text", ", f", "integer"},
    }};
    // Each of the 13 entries gets a double precision overload and a timestamp overload, 26 in all.
    // _text writes a number as the server's text of it with ',' for '.', so Len(2.5) reads '2,5'
    // and is 3. It writes a timestamp as ISO text without the time at midnight, so Len of
    // 2024-03-15 00:00 is 10.
    for (const auto& f : textFunctions)
        for (const std::string_view type : {"double precision", "timestamp"})
            out.push_back(overload(f.name, type, "_text", f.parameters, f.arguments, f.returns));

    // Val first drops spaces, tabs and newlines, so Val(' 1 2 ') is 12, and then reads a number
    // from the start: '12abc' is 12, '1D3' is 1000, '&H1F' is 31 and '&O17' is 15. Text without a
    // leading number gives 0, never NULL. Round goes half to even on the decimal value: Round(2.5)
    // is 2, Round(3.5) is 4 and Round(-2.5) is -2; a digits count outside 0 to 300 gives NULL. Int
    // floors and Fix truncates, so Int(-1.5) is -2 and Fix(-1.5) is -1.
    appendBlock(out, kNumbers);
    // The number functions read text as a number written with "." (or as none).
    constexpr std::array<Overload, 10> numberFunctions = {{
        {"clng", "", "", "integer"},
        {"cint", "", "", "integer"},
        {"cdbl", "", "", "double precision"},
        {"int", "", "", "double precision"},
        {"fix", "", "", "double precision"},
        {"round", "", "", "double precision"},
        {"round", ", d double precision", ", d", "double precision"},
        {"abs", "", "", "double precision"},
        {"sgn", "", "", "integer"},
        {"sqr", "", "", "double precision"},
    }};
    // Text reaches these through _number, which trims whitespace and takes only a decimal with '.'
    // and an exponent of at most three digits. So CInt(' 12.6 ') is 13, while Abs('1,5') and
    // Sqr('1e400') are NULL. A nonzero value below 1e-307 or above the largest double is NULL too.
    for (const auto& f : numberFunctions)
        out.push_back(overload(f.name, "text", "_number", f.parameters, f.arguments, f.returns));

    // DateSerial carries overflow into the next unit: DateSerial(2024, 13, 1) makes 2024 * 12 + 12
    // = 24300 months, which is year 2025 and month 1, so 2025-01-01. DateSerial(2024, 3, 0) is
    // 2024-03-01 less a day, 2024-02-29. Years 0 to 29 read as 2000 to 2029, and 30 to 99 as 1900
    // to 1999. Date() and Now() read LOCALTIMESTAMP, the start of the transaction in the session's
    // time zone, cut to the day or the second; they are STABLE because they read the clock.
    appendBlock(out, kDates);
    // The date functions read ISO text ("2024-03-15 06:30:00") and Jet's date
    // serials (days since 1899-12-30) as well as timestamps.
    constexpr std::array<Overload, 8> dateFunctions = {{
        {"year", "", "", "integer"},
        {"month", "", "", "integer"},
        {"day", "", "", "integer"},
        {"hour", "", "", "integer"},
        {"minute", "", "", "integer"},
        {"second", "", "", "integer"},
        {"weekday", "", "", "integer"},
        {"weekday", ", first_day double precision", ", first_day", "integer"},
    }};
    // Text and date serials reach the timestamp forms through _date; the 8 entries times these 2
    // types make 16 overloads.
    constexpr std::array<std::string_view, 2> otherDateTypes = {"text", "double precision"};
    // _date(text) takes only YYYY-MM-DD, with an optional HH:MM and :SS after a space or a T, and
    // checks the day against the month's real length, so '2024-02-30' and '15.03.2024' are NULL.
    // _date(double) adds the serial as days to 1899-12-30, rounded to whole seconds, so 1.25 is
    // 1899-12-31 06:00. It gives NULL for serials beyond 3e6 in size and for results outside years
    // 100 to 9999. Month('March') is therefore NULL rather than an error.
    for (const auto& f : dateFunctions)
        for (const std::string_view type : otherDateTypes)
            out.push_back(overload(f.name, type, "_date", f.parameters, f.arguments, f.returns));
    // The interval comes first in these; a bad interval fails the statement
    // even where the date is NULL, so they are not STRICT.
    for (const std::string_view type : otherDateTypes) {
        const std::string t(type);
        // DatePart('q', '2024-05-10') reads the text with _date and then calls the timestamp form,
        // which answers 2.
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.datepart(i text, v " + t +
                      ") RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                      "RETURN pellmor.datepart(i, pellmor._date(v))");
        // The same with first_day, which _first_day reads inside pellmor.datepart.
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.datepart(i text, v " + t +
                      ", first_day double precision) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                      "RETURN pellmor.datepart(i, pellmor._date(v), first_day)");
        // DateAdd rounds n with _whole and adds calendar months for 'm', 'q' and 'yyyy'. So
        // DateAdd('m', 1, '2024-01-31') ends on 2024-02-29, the server keeping the month's last
        // day. A step beyond the limits in _add, or a result outside years 100 to 9999, gives
        // NULL.
        out.push_back("CREATE OR REPLACE FUNCTION pellmor.dateadd(i text, n double precision, v " + t +
                      ") RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                      "RETURN pellmor.dateadd(i, n, pellmor._date(v))");
    }
    // DateDiff converts both dates, so a timestamp may be compared with ISO text or with a serial.
    constexpr std::array<std::string_view, 3> allDateTypes = {"timestamp", "text", "double precision"};
    // All nine pairs of argument types get a DateDiff with and without first_day, 18 functions in
    // all.
    for (const std::string_view a : allDateTypes)
        for (const std::string_view b : allDateTypes) {
            const std::string head = "CREATE OR REPLACE FUNCTION pellmor.datediff(i text, a " + std::string(a) +
                                     ", b " + std::string(b);
            // _diff counts boundaries crossed rather than spans elapsed, and answers b minus a.
            // DateDiff('yyyy', 2023-12-31, 2024-01-01) is 1 and DateDiff('h', 10:59, 11:01) is 1.
            // 'd' compares dates alone, so 23:00 to 01:00 the next day is 1. 'w' divides whole
            // days by 7 toward zero, so 13 days give 1 and -13 days give -1. 'ww' first moves each
            // date back to its week's first day.
            out.push_back(head + ") RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                                 "RETURN pellmor._diff(pellmor._interval(i), pellmor._date(a), pellmor._date(b), 1)");
            // A first_day outside 0 to 7 becomes NULL in _first_day; because _diff is STRICT, the
            // whole DateDiff is then NULL, whatever the interval.
            out.push_back(head + ", first_day double precision) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                                 "RETURN pellmor._diff(pellmor._interval(i), pellmor._date(a), pellmor._date(b), "
                                 "pellmor._first_day(first_day))");
        }

    // Format decides by the pattern: a 0 or # outside quotes makes a number pattern, a date letter
    // without them makes a date pattern, and a number under a date pattern is read as a serial.
    // Format(1234.5, '#,##0.00') is '1.234,50'. Sections split at ';' serve positive, negative and
    // zero values, and an empty section falls back to the first. In date patterns the named forms
    // match without regard to case and '/' prints '.'. An 'm' means minutes when the nearest
    // letter before it is 'h' or the nearest after it is 's'. Text is tried as a date, then as a
    // number, and is otherwise returned unchanged.
    appendBlock(out, kFormat);
    // Last replaces the kept value with each row's, so First and Last answer by the order in which
    // rows reach the aggregate; a group without rows gives NULL. _accumulate lets the text spreads
    // skip any text _number cannot read, so StDev over '1', 'x' and '3' works on 1 and 3 alone and
    // gives the square root of 2.
    appendBlock(out, kAggregates);
    // Both forms start from INITCOND '{0,0,0}', float8_accum's state of count, sum and squared
    // deviations holding no value. A group with nothing readable therefore gets the final
    // function's answer for no rows, NULL, and the sample forms also answer NULL for a single
    // value.
    for (const Spread& s : kSpreads) {
        const std::string name(s.name);
        const std::string final(s.final);
        // For stdev this reads CREATE OR REPLACE AGGREGATE pellmor.stdev(double precision) (SFUNC
        // = pg_catalog.float8_accum, STYPE = double precision[], FINALFUNC =
        // pg_catalog.float8_stddev_samp, …).
        out.push_back("CREATE OR REPLACE AGGREGATE pellmor." + name +
                      "(double precision) (SFUNC = pg_catalog.float8_accum, STYPE = double precision[], "
                      "FINALFUNC = pg_catalog." + final + ", COMBINEFUNC = pg_catalog.float8_combine, "
                      "INITCOND = '{0,0,0}', PARALLEL = SAFE)");
        // COMBINEFUNC lets the server split a group across parallel workers and merge their
        // states; PARALLEL = SAFE allows this.
        out.push_back("CREATE OR REPLACE AGGREGATE pellmor." + name +
                      "(text) (SFUNC = pellmor._accumulate, STYPE = double precision[], "
                      "FINALFUNC = pg_catalog." + final + ", COMBINEFUNC = pg_catalog.float8_combine, "
                      "INITCOND = '{0,0,0}', PARALLEL = SAFE)");
    }
    // In all: 16 Switch functions, 26 text overloads, 10 number overloads, 16 + 6 + 18 date
    // overloads and 8 spread aggregates, besides the blocks' own statements.
    return out;
}

// The audit trail: one table shared by all auditors, which every role may
// read and add to, but only with the desktop's fields: the server's clock and
// the role are its own, and no auditor may change or delete an entry.
std::vector<std::string> buildTrailStatements()
{
    std::vector<std::string> out;
    // The table comes from historyTableSql, so its columns are the ones recordHistory inserts,
    // plus the server-filled ID, SERVER_TIME and DB_ROLE.
    out.push_back(historyTableSql("PostgreSQL"));
    // Revoking first takes back whatever PUBLIC held on the table before the two grants below set
    // its rights.
    out.emplace_back("REVOKE ALL ON pellmor.PELLMOR_HISTORY FROM PUBLIC");
    out.emplace_back("GRANT SELECT ON pellmor.PELLMOR_HISTORY TO PUBLIC");
    std::string columns;
    // historyColumnNames leaves out ID, SERVER_TIME and DB_ROLE, so the grant names only the
    // fields recordHistory writes.
    for (const std::string& column : historyColumnNames())
        columns += (columns.empty() ? "" : ", ") + column;
    // Because the INSERT grant covers only these columns, an INSERT naming SERVER_TIME or DB_ROLE
    // is refused and the server's defaults always fill them. With no UPDATE or DELETE granted,
    // PUBLIC cannot alter rows once written.
    out.push_back("GRANT INSERT (" + columns + ") ON pellmor.PELLMOR_HISTORY TO PUBLIC");
    return out;
}

// A trail table changed by hand must not keep the functions from being
// installed: its statements stand in a savepoint of their own, and a failure
// is logged; the program then works without the trail, which says so.
void installTrail(const PostgresExecute& execute)
{
    // A failed statement aborts the whole transaction on the server; the savepoint lets ROLLBACK
    // TO undo just the trail's statements so the install can go on with the functions.
    execute("SAVEPOINT pellmor_trail");
    try {
        for (const std::string& statement : buildTrailStatements())
            execute(statement);
        // RELEASE folds the trail's changes into the outer transaction, where they still wait for
        // its COMMIT.
        execute("RELEASE SAVEPOINT pellmor_trail");
    } catch (const DbError& error) {
        logIgnoredError("make the audit trail's table", error);
        // After this the transaction is usable again, so the version comment and the COMMIT that
        // follow still run, without a trail.
        execute("ROLLBACK TO SAVEPOINT pellmor_trail");
    }
}


// Any number, so that two programs of this kind take the same lock; the
// lock ends with the transaction.
constexpr std::string_view kLockKey = "7206283516744190283";

// The version recorded as the schema's comment: nothing when there is no
// schema, 0 when it has no version.
constexpr std::string_view kVersionQuery =
    "SELECT coalesce(substring(pg_catalog.obj_description(oid, 'pg_namespace') FROM "
    "'^pellmor Jet functions version ([0-9]{1,9})$'), '0') FROM pg_catalog.pg_namespace WHERE nspname = 'pellmor'";


// The checks answer in words: how an engine's execute writes a boolean is its own affair.
bool isYes(const std::optional<std::string>& value) { return value == std::optional<std::string>("yes"); }

// Finds the right the role lacks before anything is tried, so that the
// message names it rather than the first statement that failed.
void checkRights(const PostgresExecute& execute, const std::optional<int>& installed)
{
    // No version means there is no schema, and making one needs CREATE on the database. A schema
    // already there, even at version 0, needs its owner's rights instead.
    if (!installed) {
        if (!isYes(execute("SELECT CASE WHEN pg_catalog.has_database_privilege(pg_catalog.current_database(), "
                           "'CREATE') THEN 'yes' ELSE 'no' END"))) {
            // value_or("?") keeps the message whole when a query returns no value.
            const std::string database = execute("SELECT pg_catalog.current_database()").value_or("?");
            const std::string role = execute("SELECT current_user").value_or("?");
            throw DbError(ErrorKind::Database, 0,
                          "the role may not create the schema pellmor: permission denied for database " + database +
                              " (CREATE). The role " + role +
                              " needs CREATE on the database once, or an administrator connects first with this "
                              "program to install the functions.");
        }
        // The role that creates the schema owns it and every function in it, so no further check
        // is needed.
        return;
    }
    // Replacing a function needs its ownership: the schema's owner made them.
    if (!isYes(execute("SELECT CASE WHEN pg_catalog.pg_has_role(nspowner, 'USAGE') THEN 'yes' ELSE 'no' END "
                       "FROM pg_catalog.pg_namespace WHERE nspname = 'pellmor'"))) {
        // pg_has_role with USAGE is true for the owner and for roles inheriting its rights, which
        // are the roles that can replace the functions.
        const std::string owner =
            execute("SELECT nspowner::regrole::text FROM pg_catalog.pg_namespace WHERE nspname = 'pellmor'")
                .value_or("?");
        const std::string role = execute("SELECT current_user").value_or("?");
        throw DbError(ErrorKind::Database, 0,
                      "the role may not upgrade the functions in the schema pellmor from version " +
                          std::to_string(*installed) + " to " + std::to_string(kPostgresJetFunctionsVersion) +
                          ": permission denied for schema pellmor (owned by " + owner + ", not by " + role +
                          "). Its owner connects first with this program to upgrade them.");
    }
}

} // namespace

std::optional<int> installedPostgresJetFunctionsVersion(const PostgresExecute& execute)
{
    const auto text = execute(std::string(kVersionQuery));
    // The query finds no row when the schema is missing, and that empty answer becomes nullopt. A
    // missing comment, or one of another form, gives '0' and so version 0.
    if (!text)
        return std::nullopt;
    // The pattern allows at most nine digits, so stoi always fits the value in an int.
    return std::stoi(*text);
}

const std::vector<std::string>& postgresJetFunctionStatements()
{
    // Built on the first call and kept for the life of the process; a function-local static is
    // initialised once, even when several threads call at the same time.
    static const std::vector<std::string> statements = buildStatements();
    return statements;
}

void installPostgresJetFunctions(const PostgresExecute& execute)
{
    // The usual case: current, checked with one read that needs no right.
    const auto seen = installedPostgresJetFunctionsVersion(execute);
    // A newer version also returns here, without a transaction or a lock, so an older program
    // never replaces functions that a newer one installed.
    if (seen && *seen >= kPostgresJetFunctionsVersion)
        return;

    // READ COMMITTED whatever the session's default: after the lock, the
    // check must see what another program committed while this one waited.
    execute("BEGIN ISOLATION LEVEL READ COMMITTED");
    // Everything from the lock to COMMIT is one transaction, so the functions and the new version
    // appear together or not at all.
    try {
        // Waits while another installer's transaction holds the lock, so two programs never run
        // the statements at the same time.
        execute("SELECT pg_catalog.pg_advisory_xact_lock(" + std::string(kLockKey) + ")");
        const auto installed = installedPostgresJetFunctionsVersion(execute);
        // Another program may have installed the current version during the wait; this one then
        // ends its transaction, having changed nothing.
        if (installed && *installed >= kPostgresJetFunctionsVersion) {
            execute("COMMIT");
            return;
        }
        // Missing rights throw here, before any change, and the catch below rolls back.
        checkRights(execute, installed);
        // The bodies parsed at creation bind their names now: to the
        // server's own functions, whatever the session's search_path holds.
        execute("SET LOCAL search_path = pg_catalog");
        // One failing statement throws, and the rollback below then undoes all of them, leaving
        // the old functions and version in place.
        for (const std::string& statement : postgresJetFunctionStatements())
            execute(statement);
        // The trail comes after the functions: its failure is absorbed in its own savepoint and
        // does not stop the functions from being committed.
        installTrail(execute);
        // The version is written last and in the same transaction, so it appears only together
        // with every function; after a failure the next connect finds the old version and tries
        // again.
        execute("COMMENT ON SCHEMA pellmor IS 'pellmor Jet functions version " +
                std::to_string(kPostgresJetFunctionsVersion) + "'");
        // COMMIT also frees the advisory lock, so a waiting program then reads the new version and
        // returns.
        execute("COMMIT");
    } catch (...) {
        try {
            execute("ROLLBACK");
        } catch (...) {
            // The connection is gone; the server has rolled back by itself.
        }
        // The first error goes on to the caller, not any error from the rollback.
        throw;
    }
}

} // namespace pellmor::data
