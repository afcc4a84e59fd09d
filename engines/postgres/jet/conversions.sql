-- CByte, CCur, CSng, CDec, CBool, Hex and Oct on numbers, and CDate,
-- DateValue, TimeValue and TimeSerial. Beyond the target's range Jet
-- overflows: the statement is refused. A time alone is Jet's time on its day
-- zero, 1899-12-30.

CREATE OR REPLACE FUNCTION pellmor._out_of_range(function_name text, v double precision, range text) RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE
RETURN pellmor._refuse(function_name, pellmor._text(v) || ' is out of range (' || range || ')');
--
CREATE OR REPLACE FUNCTION pellmor.cbyte(v double precision) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN round(v) BETWEEN 0 AND 255 THEN round(v)::integer
  WHEN v IS NOT NULL THEN pellmor._out_of_range('CByte', v, '0 to 255')::integer END;
--
-- Four decimals rounded half to even, written out so that the planner inlines it.
CREATE OR REPLACE FUNCTION pellmor._four_decimals(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN ((CASE WHEN abs(v::numeric * 10000 - trunc(v::numeric * 10000)) = 0.5
          THEN trunc(v::numeric * 10000) + CASE WHEN mod(trunc(v::numeric * 10000), 2) = 0 THEN 0 ELSE sign(v)::numeric END
          ELSE round(v::numeric * 10000) END) / 10000)::double precision;
--
CREATE OR REPLACE FUNCTION pellmor.ccur(v double precision) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN abs(v) <= 922337203685477.5807 THEN pellmor._four_decimals(v)
  WHEN v IS NOT NULL THEN pellmor._out_of_range('CCur', v, '-922337203685477.5808 to 922337203685477.5807')::double precision END;
--
-- A Single holds about seven digits, and Jet shows seven: the real's value
-- to seven significant digits.
CREATE OR REPLACE FUNCTION pellmor._seven_digits(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN v = 0 THEN 0 ELSE round(v::numeric, 6 - floor(log(abs(v)))::integer)::double precision END;
--
CREATE OR REPLACE FUNCTION pellmor.csng(v double precision) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN abs(v) <= 3.4028234663852886e38 THEN pellmor._seven_digits(v::real::double precision)
  WHEN v IS NOT NULL THEN pellmor._out_of_range('CSng', v, '-3.402823E+38 to 3.402823E+38')::double precision END;
--
CREATE OR REPLACE FUNCTION pellmor.cdec(v double precision) RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN abs(v) <= 79228162514264337593543950335 THEN v
  WHEN v IS NOT NULL THEN pellmor._out_of_range('CDec', v, '±79228162514264337593543950335')::double precision END;
--
CREATE OR REPLACE FUNCTION pellmor.cbool(v double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN v <> 0 THEN -1 WHEN v = 0 THEN 0 END;
--
CREATE OR REPLACE FUNCTION pellmor.cbool(v text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE lower(btrim(v, E' \t\n\r\f\v')) WHEN 'true' THEN -1 WHEN 'false' THEN 0
  ELSE pellmor.cbool(pellmor._number(v)) END;
--
-- A negative number is written as its 32 bits: Hex(-1) is "FFFFFFFF".
CREATE OR REPLACE FUNCTION pellmor.hex(v double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN round(v) BETWEEN -2147483648 AND 2147483647 THEN upper(to_hex(round(v)::integer))
  WHEN v IS NOT NULL THEN pellmor._out_of_range('Hex', v, '-2147483648 to 2147483647') END;
--
CREATE OR REPLACE FUNCTION pellmor.oct(v double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  n bigint;
  result text := '';
BEGIN
  IF round(v) NOT BETWEEN -2147483648 AND 2147483647 THEN
    RETURN pellmor._out_of_range('Oct', v, '-2147483648 to 2147483647');
  END IF;
  n := round(v)::bigint;
  IF n < 0 THEN
    n := n + 4294967296;
  END IF;
  LOOP
    result := (n % 8)::text || result;
    n := n / 8;
    EXIT WHEN n = 0;
  END LOOP;
  RETURN result;
END
$$;
--
-- A date, or a time of day written alone ("14:30", "6:30:15").
CREATE OR REPLACE FUNCTION pellmor._date_or_time(v text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  p text[];
BEGIN
  IF pellmor._date(v) IS NOT NULL THEN
    RETURN pellmor._date(v);
  END IF;
  p := regexp_match(v, '^\s*([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?\s*$');
  IF p IS NULL OR p[1]::integer > 23 OR p[2]::integer > 59 OR coalesce(p[3]::integer, 0) > 59 THEN
    RETURN NULL;
  END IF;
  RETURN make_timestamp(1899, 12, 30, p[1]::integer, p[2]::integer, coalesce(p[3]::integer, 0));
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor.cdate(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor.cdate(v text) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor._date_or_time(v);
--
CREATE OR REPLACE FUNCTION pellmor.cdate(v double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor._date(v);
--
CREATE OR REPLACE FUNCTION pellmor.datevalue(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN date_trunc('day', v);
--
CREATE OR REPLACE FUNCTION pellmor.datevalue(v text) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.datevalue(pellmor._date_or_time(v));
--
CREATE OR REPLACE FUNCTION pellmor.datevalue(v double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.datevalue(pellmor._date(v));
--
CREATE OR REPLACE FUNCTION pellmor.timevalue(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN timestamp '1899-12-30' + (v - date_trunc('day', v));
--
CREATE OR REPLACE FUNCTION pellmor.timevalue(v text) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.timevalue(pellmor._date_or_time(v));
--
CREATE OR REPLACE FUNCTION pellmor.timevalue(v double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE RETURN pellmor.timevalue(pellmor._date(v));
--
-- TimeSerial carries over as DateSerial does: (12, -15, 0) is 11:45.
CREATE OR REPLACE FUNCTION pellmor.timeserial(h double precision, m double precision, s double precision)
RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN h IS NOT NULL AND m IS NOT NULL AND s IS NOT NULL THEN coalesce(CASE WHEN abs(round(h) * 3600 + round(m) * 60 + round(s)) <= 4e11
                  THEN pellmor._in_range(timestamp '1899-12-30'
                                         + make_interval(secs => round(h) * 3600 + round(m) * 60 + round(s))) END,
                pellmor._refuse('TimeSerial', 'the time is beyond Jet''s dates')::timestamp) END;
