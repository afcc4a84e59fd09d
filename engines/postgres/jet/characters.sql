-- InStrRev, StrComp, StrConv, Asc, AscW, Chr and ChrW on text; the overloads
-- for numbers and dates are generated in PostgresJetFunctions.cpp. The
-- compare argument: 0 binary, 1 text; -1 and 2 (the query's own setting)
-- are text, as an Access query compares text.

-- InStrRev compares binary unless told otherwise, as Microsoft's reference
-- says; the match must lie wholly within the first start characters.
CREATE OR REPLACE FUNCTION pellmor.instrrev(v text, find text, start double precision, compare double precision)
RETURNS integer LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  s bigint;
  hay text;
  needle text;
  at integer;
BEGIN
  IF start IS NULL OR round(start) = 0 OR round(start) < -1 THEN
    RAISE EXCEPTION 'InStrRev: the start position must be -1 or at least 1, not %',
      coalesce(pellmor._text(start), 'NULL') USING ERRCODE = '22023';
  END IF;
  IF compare IS NULL OR round(compare) NOT BETWEEN -1 AND 2 THEN
    RAISE EXCEPTION 'InStrRev: the compare argument must be 0 (binary) or 1 (text), not %',
      coalesce(pellmor._text(compare), 'NULL') USING ERRCODE = '22023';
  END IF;
  IF v IS NULL OR find IS NULL THEN
    RETURN NULL;
  END IF;
  s := CASE WHEN round(start) = -1 THEN char_length(v) ELSE pellmor._whole(start) END;
  IF v = '' OR s > char_length(v) THEN
    RETURN 0;
  END IF;
  IF find = '' THEN
    RETURN s;
  END IF;
  IF s < char_length(find) THEN
    RETURN 0;
  END IF;
  hay := substr(v, 1, s::integer);
  needle := find;
  IF round(compare) <> 0 THEN
    hay := lower(hay COLLATE pg_catalog."und-x-icu");
    needle := lower(find COLLATE pg_catalog."und-x-icu");
  END IF;
  at := strpos(reverse(hay), reverse(needle));
  RETURN CASE WHEN at = 0 THEN 0 ELSE char_length(hay) - at - char_length(needle) + 2 END;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor.instrrev(v text, find text, start double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor.instrrev(v, find, start, 0);
--
CREATE OR REPLACE FUNCTION pellmor.instrrev(v text, find text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor.instrrev(v, find, -1, 0);
--
-- Text compares as the collation jettext does.
CREATE OR REPLACE FUNCTION pellmor.strcomp(a text, b text, compare double precision) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
  WHEN compare IS NULL OR round(compare) NOT BETWEEN -1 AND 2
    THEN pellmor._refuse('StrComp', 'the compare argument must be 0 (binary) or 1 (text), not '
                                    || coalesce(pellmor._text(compare), 'NULL'))::integer
  WHEN a IS NULL OR b IS NULL THEN NULL
  WHEN round(compare) = 0 THEN CASE WHEN a COLLATE "C" < b THEN -1 WHEN a COLLATE "C" = b THEN 0 ELSE 1 END
  ELSE CASE WHEN a COLLATE pellmor.jettext < b THEN -1 WHEN a COLLATE pellmor.jettext = b THEN 0 ELSE 1 END END;
--
CREATE OR REPLACE FUNCTION pellmor.strcomp(a text, b text) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN pellmor.strcomp(a, b, 1);
--
-- Proper case starts a word after NUL, tab, line feed, vertical tab, form
-- feed, carriage return or a blank, and nowhere else: "anne-marie" → "Anne-marie".
CREATE OR REPLACE FUNCTION pellmor.strconv(v text, conversion double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  lowered text;
  result text := '';
  c text;
  word_start boolean := true;
BEGIN
  IF round(conversion) NOT BETWEEN 1 AND 3 THEN
    RAISE EXCEPTION 'StrConv: conversion % is not supported (1 upper case, 2 lower case, 3 proper case)',
      pellmor._text(conversion) USING ERRCODE = '22023';
  END IF;
  IF round(conversion) = 1 THEN
    RETURN upper(v COLLATE pg_catalog."und-x-icu");
  END IF;
  lowered := lower(v COLLATE pg_catalog."und-x-icu");
  IF round(conversion) = 2 THEN
    RETURN lowered;
  END IF;
  FOR i IN 1 .. char_length(lowered) LOOP
    c := substr(lowered, i, 1);
    IF word_start AND c NOT IN (E'\t', E'\n', E'\x0B', E'\f', E'\r', ' ') THEN
      c := upper(c COLLATE pg_catalog."und-x-icu");
    END IF;
    word_start := c IN (E'\t', E'\n', E'\x0B', E'\f', E'\r', ' ');
    result := result || c;
  END LOOP;
  RETURN result;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor.strconv(v text, conversion double precision, lcid double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor.strconv(v, conversion);
--
CREATE OR REPLACE FUNCTION pellmor.asc(v text) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN v = '' THEN pellmor._refuse('Asc', 'the text is empty')::integer ELSE pellmor._ansi_code(v) END;
--
-- The first UTF-16 code unit as VBA's signed Integer: above 32767 negative.
CREATE OR REPLACE FUNCTION pellmor.ascw(v text) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN v = '' THEN pellmor._refuse('AscW', 'the text is empty')::integer
  WHEN ascii(v) > 65535 THEN 55296 + ((ascii(v) - 65536) >> 10) - 65536
  WHEN ascii(v) > 32767 THEN ascii(v) - 65536 ELSE ascii(v) END;
--
-- Code 0 cannot be stored in text on the server and is refused.
CREATE OR REPLACE FUNCTION pellmor.chr(code double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN round(code) BETWEEN 1 AND 255 THEN pellmor._ansi_char(round(code)::integer)
  WHEN code IS NOT NULL THEN pellmor._refuse('Chr', pellmor._text(code) || ' is no character code (1 to 255)') END;
--
CREATE OR REPLACE FUNCTION pellmor.chrw(code double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN round(code) BETWEEN -32768 AND 65535
              AND round(code) + CASE WHEN round(code) < 0 THEN 65536 ELSE 0 END BETWEEN 1 AND 65535
              AND round(code) + CASE WHEN round(code) < 0 THEN 65536 ELSE 0 END NOT BETWEEN 55296 AND 57343
  THEN pg_catalog.chr((round(code) + CASE WHEN round(code) < 0 THEN 65536 ELSE 0 END)::integer)
  WHEN code IS NOT NULL THEN pellmor._refuse('ChrW', pellmor._text(code) || ' is no character code (1 to 65535, no surrogate)') END;
