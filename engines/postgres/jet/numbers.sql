-- Numbers. Rounding works on the decimal digits of the double (the server's
-- numeric of it, 15 significant digits), so Round(2.675, 2) is 2.68 as the
-- user wrote it, not 2.67 as its binary value would round.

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
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN v >= 0 THEN sqrt(v)
  WHEN v < 0 THEN pellmor._refuse('Sqr', 'a negative number (' || pellmor._text(v) || ') has no square root')::double precision END;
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
