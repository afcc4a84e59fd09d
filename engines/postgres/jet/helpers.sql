-- Helpers of the other functions; their names start with "_" and are not Jet names.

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
  p text[] := regexp_match(v, '^\s*([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:\.[0-9]+)?)?)?\s*$');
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
--
-- A value Jet refuses stops the statement with the function and the reason.
-- STABLE, so that the planner never calls it early for a branch not taken.
CREATE OR REPLACE FUNCTION pellmor._refuse(function_name text, reason text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
BEGIN
  RAISE EXCEPTION '%: %', function_name, reason USING ERRCODE = '22023';
END
$$;
--
-- The first day of the week of Weekday and WeekdayName: 0 is Monday, as under German.
CREATE OR REPLACE FUNCTION pellmor._week_start(function_name text, v double precision) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN round(v) = 0 THEN 2 WHEN round(v) BETWEEN 1 AND 7 THEN round(v)::integer
  WHEN v IS NOT NULL
    THEN pellmor._refuse(function_name, 'the first day of the week must be 0 to 7, not ' || pellmor._text(v))::integer END;
--
-- Windows-1252, the ANSI code page under German: codes 128 to 159 and back.
CREATE OR REPLACE FUNCTION pellmor._ansi_high() RETURNS integer[]
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN ARRAY[8364, 129, 8218, 402, 8222, 8230, 8224, 8225, 710, 8240, 352, 8249, 338, 141, 381, 143,
             144, 8216, 8217, 8220, 8221, 8226, 8211, 8212, 732, 8482, 353, 8250, 339, 157, 382, 376];
--
CREATE OR REPLACE FUNCTION pellmor._ansi_char(code integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN chr(CASE WHEN code BETWEEN 128 AND 159 THEN (pellmor._ansi_high())[code - 127] ELSE code END);
--
CREATE OR REPLACE FUNCTION pellmor._ansi_code(c text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN ascii(c) < 128 OR ascii(c) BETWEEN 160 AND 255 THEN ascii(c)
  WHEN c IS NOT NULL THEN coalesce(array_position(pellmor._ansi_high(), ascii(c)) + 127, 63) END;
