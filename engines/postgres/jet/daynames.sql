-- WeekdayName and MonthName, with the names Format writes (German, "Mär").
-- A number outside the week or the year is refused.

CREATE OR REPLACE FUNCTION pellmor._weekday_name(d double precision, short boolean, first_day double precision)
RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN d IS NULL OR short IS NULL OR first_day IS NULL THEN NULL
  WHEN round(d) BETWEEN 1 AND 7
    THEN (CASE WHEN short THEN ARRAY['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa']
          ELSE ARRAY['Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag', 'Samstag'] END)
         [(pellmor._week_start('WeekdayName', first_day) - 1 + round(d)::integer - 1) % 7 + 1]
  ELSE pellmor._refuse('WeekdayName', 'the day must be 1 to 7, not ' || pellmor._text(d)) END;
--
CREATE OR REPLACE FUNCTION pellmor.weekdayname(d double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE RETURN pellmor._weekday_name(d, false, 1);
--
CREATE OR REPLACE FUNCTION pellmor.weekdayname(d double precision, abbreviate double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE RETURN pellmor._weekday_name(d, abbreviate <> 0, 1);
--
CREATE OR REPLACE FUNCTION pellmor.weekdayname(d double precision, abbreviate double precision,
                                               first_day double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE RETURN pellmor._weekday_name(d, abbreviate <> 0, first_day);
--
CREATE OR REPLACE FUNCTION pellmor.monthname(m double precision, abbreviate double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE WHEN m IS NULL OR abbreviate IS NULL THEN NULL
  WHEN round(m) BETWEEN 1 AND 12
    THEN pellmor._month_name(make_timestamp(2000, round(m)::integer, 1, 0, 0, 0), abbreviate = 0)
  ELSE pellmor._refuse('MonthName', 'the month must be 1 to 12, not ' || pellmor._text(m)) END;
--
CREATE OR REPLACE FUNCTION pellmor.monthname(m double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE RETURN pellmor.monthname(m, 0);
