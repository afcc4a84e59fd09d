-- Format, as under German: "." groups, "," is the decimal point, "/" the
-- date separator, month and day names German.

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
