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
-- Replace compares text without regard to case unless told 0 (binary), as
-- an Access query does; the result begins at start; n -1 replaces all.
-- Every match at once is a regular expression of the text found, each of its
-- signs escaped, which the planner inlines; a count needs the loop.
CREATE OR REPLACE FUNCTION pellmor._replace_all(v text, find text, r text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN find = '' THEN v
  ELSE regexp_replace(v COLLATE pg_catalog."und-x-icu", regexp_replace(find, '([^[:alnum:]])', '\\\1', 'g'),
                      replace(r, '\', '\\'), 'gi') END;
--
CREATE OR REPLACE FUNCTION pellmor._replace(v text, find text, r text, start bigint, n bigint, text_compare boolean)
RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  rest text := substr(v, least(start, 2147483647)::integer);
  hay text;
  needle text;
  result text := '';
  at integer;
  done bigint := 0;
BEGIN
  IF find = '' OR n = 0 THEN
    RETURN rest;
  END IF;
  IF n = -1 THEN
    RETURN CASE WHEN text_compare THEN pellmor._replace_all(rest, find, r) ELSE replace(rest, find, r) END;
  END IF;
  hay := CASE WHEN text_compare THEN lower(rest COLLATE pg_catalog."und-x-icu") ELSE rest END;
  needle := CASE WHEN text_compare THEN lower(find COLLATE pg_catalog."und-x-icu") ELSE find END;
  LOOP
    EXIT WHEN n >= 0 AND done >= n;
    at := strpos(hay, needle);
    EXIT WHEN at = 0;
    result := result || substr(rest, 1, at - 1) || r;
    rest := substr(rest, at + char_length(needle));
    hay := substr(hay, at + char_length(needle));
    done := done + 1;
  END LOOP;
  RETURN result || rest;
END
$$;
--
CREATE OR REPLACE FUNCTION pellmor._replace_checked(v text, find text, r text, start double precision,
                                                    n double precision, compare double precision)
RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
  WHEN round(start) < 1 THEN pellmor._refuse('Replace', 'the start position must be at least 1, not ' || pellmor._text(start))
  WHEN round(n) < -1 THEN pellmor._refuse('Replace', 'the count must be -1 (all) or more, not ' || pellmor._text(n))
  WHEN round(compare) NOT BETWEEN -1 AND 2
    THEN pellmor._refuse('Replace', 'the compare argument must be 0 (binary) or 1 (text), not ' || pellmor._text(compare))
  ELSE pellmor._replace(v, find, r, pellmor._whole(start), pellmor._whole(n), round(compare) <> 0) END;
--
CREATE OR REPLACE FUNCTION pellmor.replace(v text, find text, replacement text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pellmor._replace_all(v, find, replacement);
--
CREATE OR REPLACE FUNCTION pellmor.replace(v text, find text, replacement text, start double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN pellmor._replace_checked(v, find, replacement, start, -1, 1);
--
CREATE OR REPLACE FUNCTION pellmor.replace(v text, find text, replacement text, start double precision,
                                           n double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN pellmor._replace_checked(v, find, replacement, start, n, 1);
--
CREATE OR REPLACE FUNCTION pellmor.replace(v text, find text, replacement text, start double precision,
                                           n double precision, compare double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN pellmor._replace_checked(v, find, replacement, start, n, compare);
--
-- A negative count is refused, as one too long for memory.
CREATE OR REPLACE FUNCTION pellmor._repeat_count(function_name text, n double precision) RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN round(n) BETWEEN 0 AND 1000000000 THEN round(n)::integer
  WHEN n IS NOT NULL
    THEN pellmor._refuse(function_name, 'the count must be 0 to 1000000000, not ' || pellmor._text(n))::integer END;
--
CREATE OR REPLACE FUNCTION pellmor.space(n double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN repeat(' ', pellmor._repeat_count('Space', n));
--
CREATE OR REPLACE FUNCTION pellmor.string(n double precision, c text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN n IS NULL OR c IS NULL THEN NULL
  WHEN pellmor._repeat_count('String', n) IS NOT NULL AND c = ''
    THEN pellmor._refuse('String', 'the character to repeat is an empty text')
  ELSE repeat(pg_catalog.left(c, 1), pellmor._repeat_count('String', n)) END;
--
-- A code is an ANSI code modulo 256, as Microsoft's reference says.
CREATE OR REPLACE FUNCTION pellmor.string(n double precision, code double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN n IS NULL OR code IS NULL THEN NULL
  WHEN pellmor._repeat_count('String', n) IS NOT NULL AND (round(code) < 0 OR mod(round(code)::numeric, 256) = 0)
    THEN pellmor._refuse('String', pellmor._text(code) || ' is no character code (1 to 255, taken modulo 256)')
  ELSE repeat(pellmor._ansi_char(mod(round(code)::numeric, 256)::integer), pellmor._repeat_count('String', n)) END;
--
CREATE OR REPLACE FUNCTION pellmor.strreverse(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN reverse(v);
--
-- One character of a LIKE pattern as it stands in a regular expression:
-- anything but an ASCII letter or digit by its code point, so that no
-- character of the pattern means anything to the regular expression.
CREATE OR REPLACE FUNCTION pellmor._regex_char(c text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN CASE WHEN ascii(c) BETWEEN 97 AND 122 OR ascii(c) BETWEEN 48 AND 57 THEN c
            ELSE E'\\U' || lpad(to_hex(ascii(c)), 8, '0') END;
--
-- Jet's LIKE pattern, its case folded, as a regular expression: % any run,
-- _ one character, [list] and [!list] one character in or not in the list
-- (a - first or last is itself, [] stands for nothing), every other
-- character itself. The program's reader of patterns (jetsql/LikePattern.cpp)
-- reads them the same way and refuses the same patterns in the same words.
CREATE OR REPLACE FUNCTION pellmor._like_regex(pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET search_path = pg_catalog AS $$
DECLARE
  p text[] := regexp_split_to_array(lower(pattern COLLATE "und-x-icu"), '');
  n integer := coalesce(array_length(p, 1), 0);
  regex text := '^';
  i integer := 1;
  close integer;
  list text[];
  m integer;
  k integer;
  negated boolean;
  backwards text;
BEGIN
  WHILE i <= n LOOP
    IF p[i] = '%' THEN
      regex := regex || '.*';
    ELSIF p[i] = '_' THEN
      regex := regex || '.';
    ELSIF p[i] = '[' THEN
      close := array_position(p, ']', i + 1);
      IF close IS NULL THEN
        RAISE EXCEPTION 'invalid pattern string ''%'': the [ at character % has no ]', pattern, i
          USING ERRCODE = '2201B';
      END IF;
      IF close > i + 1 THEN
        list := p[i + 1 : close - 1];
        -- An ! with nothing after it is the list's one character.
        negated := array_length(list, 1) > 1 AND list[1] = '!';
        IF negated THEN
          list := list[2:];
        END IF;
        m := array_length(list, 1);
        regex := regex || CASE WHEN negated THEN '[^' ELSE '[' END;
        k := 1;
        WHILE k <= m LOOP
          IF list[k] = '-' AND k <> 1 AND k <> m
             OR list[k] <> '-' AND k + 2 <= m AND list[k + 1] = '-' AND list[k + 2] = '-' THEN
            RAISE EXCEPTION 'invalid pattern string ''%'': a - in a list joins two characters or stands first or last',
              pattern USING ERRCODE = '2201B';
          ELSIF list[k] = '-' THEN
            regex := regex || pellmor._regex_char(list[k]);
            k := k + 1;
          ELSIF k + 2 <= m AND list[k + 1] = '-' THEN
            IF ascii(list[k]) > ascii(list[k + 2]) AND backwards IS NULL THEN
              backwards := list[k] || '-' || list[k + 2];
            END IF;
            regex := regex || pellmor._regex_char(list[k]) || '-' || pellmor._regex_char(list[k + 2]);
            k := k + 3;
          ELSE
            regex := regex || pellmor._regex_char(list[k]);
            k := k + 1;
          END IF;
        END LOOP;
        regex := regex || ']';
      END IF;
      i := close;
    ELSE
      regex := regex || pellmor._regex_char(p[i]);
    END IF;
    i := i + 1;
  END LOOP;
  -- As the embedded engine: the range is judged once the pattern is read.
  IF backwards IS NOT NULL THEN
    RAISE EXCEPTION 'invalid pattern string ''%'': the range % runs backwards', pattern, backwards
      USING ERRCODE = '2201B';
  END IF;
  RETURN regex || '$';
END
$$;
--
-- x LIKE pattern where the pattern has a list or is known only when the
-- statement runs; a plain written pattern stays with ILIKE, whose prefix an
-- index can serve.
CREATE OR REPLACE FUNCTION pellmor._like(v text, pattern text) RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN (pellmor._sort_key(v) COLLATE pg_catalog."C") ~ pellmor._like_regex(pattern);
