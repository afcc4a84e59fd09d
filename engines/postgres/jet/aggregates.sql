-- First and Last keep the row's value, NULL included, in a one-element array:
-- a NULL state means "no row yet", so a first row holding NULL is told apart.
-- The spreads use the server's own accumulation (Youngs-Cramer), which keeps
-- the digits of values like meter readings near 10^6 that differ by little.

CREATE OR REPLACE FUNCTION pellmor._first_step(kept anycompatiblearray, v anycompatible) RETURNS anycompatiblearray
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN $1 IS NULL THEN ARRAY[$2] ELSE $1 END $$;
--
CREATE OR REPLACE FUNCTION pellmor._last_step(kept anycompatiblearray, v anycompatible) RETURNS anycompatiblearray
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ARRAY[$2] $$;
--
CREATE OR REPLACE FUNCTION pellmor._kept(kept anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1[1] $$;
--
CREATE OR REPLACE AGGREGATE pellmor.first(anycompatible) (
  SFUNC = pellmor._first_step, STYPE = anycompatiblearray, FINALFUNC = pellmor._kept);
--
CREATE OR REPLACE AGGREGATE pellmor.last(anycompatible) (
  SFUNC = pellmor._last_step, STYPE = anycompatiblearray, FINALFUNC = pellmor._kept);
--
CREATE OR REPLACE FUNCTION pellmor._accumulate(state double precision[], v text) RETURNS double precision[]
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pellmor._number(v) IS NULL THEN state ELSE pg_catalog.float8_accum(state, pellmor._number(v)) END;
