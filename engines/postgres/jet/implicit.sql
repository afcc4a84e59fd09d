-- Jet's own conversions between text and numbers, which the translation
-- writes where Jet converts without being asked: a value joined by & or
-- given to CStr, and the + of a number and a text. The decimal separator
-- comes as an argument from the translation, the desktop's, so that the text
-- is the same as on a database file and the functions stay IMMUTABLE.

-- A double's 15 significant digits (the server's numeric of it) as Jet
-- writes them: 100, 0.3, 1E+16, 1E-05.
CREATE OR REPLACE FUNCTION pellmor._jet_digits(n numeric) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN n <> 0 AND (abs(n) >= 1e15 OR abs(n) < 1e-4)
  THEN trim_scale(n / power(10::numeric, floor(log(10::numeric, abs(n)))))::text || 'E'
    || CASE WHEN abs(n) < 1 THEN '-' ELSE '+' END
    || lpad(abs(floor(log(10::numeric, abs(n))))::integer::text, 2, '0')
  ELSE trim_scale(n)::text END;
--
CREATE OR REPLACE FUNCTION pellmor._jet_text(v text, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v;
--
CREATE OR REPLACE FUNCTION pellmor._jet_text(v integer, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v::text;
--
CREATE OR REPLACE FUNCTION pellmor._jet_text(v bigint, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN v::text;
--
-- An exact decimal keeps its digits, without the zeros its scale adds.
CREATE OR REPLACE FUNCTION pellmor._jet_text(v numeric, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN replace(trim_scale(v)::text, '.', point);
--
CREATE OR REPLACE FUNCTION pellmor._jet_text(v double precision, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN replace(pellmor._jet_digits(v::numeric), '.', point);
--
-- Jet's True and False are the numbers -1 and 0.
CREATE OR REPLACE FUNCTION pellmor._jet_text(v boolean, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN v THEN '-1' ELSE '0' END;
--
-- The program's short date, midnight left out.
CREATE OR REPLACE FUNCTION pellmor._jet_text(v timestamp, point text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN lpad(extract(day FROM v)::integer::text, 2, '0') || '.' || lpad(extract(month FROM v)::integer::text, 2, '0')
  || '.' || lpad(extract(year FROM v)::integer::text, 4, '0')
  || CASE WHEN v = date_trunc('day', v) THEN '' ELSE ' ' || substr(pellmor._iso(v), 12) END;
--
-- Str writes a number with "." whatever the locale, and a blank where a
-- negative number has its sign.
CREATE OR REPLACE FUNCTION pellmor.str(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN v >= 0 THEN ' ' ELSE '' END || pellmor._jet_digits(v::numeric);
--
CREATE OR REPLACE FUNCTION pellmor.str(v bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN v >= 0 THEN ' ' ELSE '' END || v::text;
--
-- A text beside a number in + must read as a number, or the statement fails.
CREATE OR REPLACE FUNCTION pellmor._jet_number(v text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  n double precision := pellmor._number(v);
BEGIN
  IF n IS NULL THEN
    RAISE EXCEPTION 'Type mismatch: ''%'' is not a number', v USING ERRCODE = '22018';
  END IF;
  RETURN n;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor.str(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor.str(pellmor._jet_number(v));
--
-- Jet's + where the translation could not tell numbers from text: the
-- server picks by the values' types.
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a integer, b integer) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN a + b;
--
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN a + b;
--
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a numeric, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN a + b;
--
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a double precision, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN a + b;
--
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN a || b;
--
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a text, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pellmor._jet_number(a) + b;
--
CREATE OR REPLACE FUNCTION pellmor._jet_plus(a double precision, b text) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN a + pellmor._jet_number(b);
