-- Dates on timestamps; the overloads for ISO text and date serials are
-- generated in PostgresJetFunctions.cpp. The internal functions take the
-- interval already checked.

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
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN v IS NOT NULL THEN pellmor._into_week(v, pellmor._week_start('Weekday', first_day)) + 1 END;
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
