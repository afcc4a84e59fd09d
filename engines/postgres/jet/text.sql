-- The text functions on text; the overloads for numbers and dates, which
-- Jet first writes as text, are generated in PostgresJetFunctions.cpp.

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
